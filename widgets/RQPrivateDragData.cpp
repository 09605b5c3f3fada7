/*
 * Stores the marker bytes under one type and recognises its own objects by class with
 * qobject_cast, which yields null for other data and for null.
 */
#include "widgets/RQPrivateDragData.h"

QStringList RQPrivateDragData::outlineTypes()
{
    return {VideoClipType,      VideoSourceType,      ClipGroupType,
            SmartClipGroupType, NonTapeClipGroupType, VideoSourceGroupType};
}

RQPrivateDragData::RQPrivateDragData(const QString& type, const QByteArray& marker)
{
    setData(type, marker);
}

const RQPrivateDragData* RQPrivateDragData::fromThisProcess(const QMimeData* data)
{
    return qobject_cast<const RQPrivateDragData*>(data);
}
