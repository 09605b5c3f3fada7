#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QMimeData>
#include <QStringList>

#include <memory>

// The drag data of the application's private drag types. It carries marker
// bytes only ("blah" from the outline, "hi there" from the clip matrix): a
// receiver takes the dragged objects from the drag source's selection. Being
// an object of this class is what tells a drag from this process apart from
// one of another application, whose data arrive as a plain QMimeData; the
// receivers accept private types only from here.
//
// A clip drag also names, in process, the container the clips are dragged
// out of (the dragging clip matrix's container).
class RQPrivateDragData : public QMimeData {
    Q_OBJECT

public:
    static inline const QString VideoClipType = QStringLiteral("VideoClipPboardType");
    static inline const QString VideoSourceType = QStringLiteral("VideoSourcePboardType");
    static inline const QString ClipGroupType = QStringLiteral("ClipGroupPboardType");
    static inline const QString NonTapeClipGroupType = QStringLiteral("non tape clip group pasteboard type");
    static inline const QString SmartClipGroupType = QStringLiteral("smart clip group pasteboard type");
    static inline const QString VideoSourceGroupType = QStringLiteral("video source group pasteboard type");
    static inline const QString KeywordType = QStringLiteral("KeywordPboardType");
    // The file-names type: a list of file addresses.
    static inline const QString FileNamesType = QStringLiteral("text/uri-list");

    // The private types the outline accepts, in the order it registers them.
    static QStringList outlineTypes();

    RQPrivateDragData(const QString& type, const QByteArray& marker);

    // The data when it was made in this process, else null.
    static const RQPrivateDragData* fromThisProcess(const QMimeData* data);

    RQVideoClipContainerPtr clipSourceContainer() const { return m_clipSourceContainer.lock(); }
    void setClipSourceContainer(const RQVideoClipContainerPtr& container)
    {
        m_clipSourceContainer = container;
    }

private:
    std::weak_ptr<RQVideoClipContainer> m_clipSourceContainer;
};
