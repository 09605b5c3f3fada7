#include "app/cliparea/RQClipContainerClipViewController.h"

#include "platform/Localization.h"

RQClipContainerClipViewController::RQClipContainerClipViewController(QObject* parent)
    : RQContainerTableClipViewController(
          {{QStringLiteral("name"), platform::tr("Name")},
           {QStringLiteral("numberOfClipsString"), platform::tr("Clips")},
           {QStringLiteral("totalLengthOfAllClipsString"), platform::tr("Length")},
           {QStringLiteral("containerDescription"), platform::tr("Description")}},
          parent)
{
}
