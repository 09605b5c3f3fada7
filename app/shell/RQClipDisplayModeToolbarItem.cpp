#include "app/shell/RQClipDisplayModeToolbarItem.h"

#include "app/shell/RQToolbarClipViewMatrix.h"
#include "catalog/support/Prefs.h"

RQClipDisplayModeToolbarItem::RQClipDisplayModeToolbarItem(QObject* parent) : QWidgetAction(parent)
{
    // The toolbar puts the switch into the item's view, which the action owns.
    m_matrix = new RQToolbarClipViewMatrix;
    validate();
}

void RQClipDisplayModeToolbarItem::validate()
{
    m_matrix->selectCellWithTag(Prefs::sharedPrefs().clipDisplayMode() == PrefsValue::IconDisplayMode ? 0
                                                                                                      : 1);
}
