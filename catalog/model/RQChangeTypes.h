#pragma once

#include <QString>
#include <QVariantMap>

// Notice names of the model classes and the kinds of change they carry under
// the user-info key "ChangeType". Observers compare these by text.
namespace RQNotice {
inline const QString VideoClipDidChange = QStringLiteral("VideoClipDidChangeNotification");
inline const QString VideoSourceDidChange = QStringLiteral("VideoSourceDidChangeNotification");
inline const QString MasterCatalogDidChange = QStringLiteral("MasterCatalogDidChangeNotification");
inline const QString ClipGroupDidChange = QStringLiteral("ClipGroupDidChangeNotification");
inline const QString NonTapeClipGroupDidChange = QStringLiteral("NonTapeClipGroupDidChangeNotification");
inline const QString SmartClipGroupDidChange = QStringLiteral("SmartClipGroupDidChangeNotification");
inline const QString VideoSourceGroupDidChange = QStringLiteral("RQVideoSourceGroupDidChangeNotification");
inline const QString KeywordDidChange = QStringLiteral("RQKeywordDidChangeNotification");
} // namespace RQNotice

namespace RQChangeType {
inline const QString Key = QStringLiteral("ChangeType");

// A clip joined or left a tape (one value for both).
inline const QString ClipAdded = QStringLiteral("clipAdded");
// The set of child containers changed (one value for adding and removing).
inline const QString ClipContainerAdded = QStringLiteral("clipContainerAdded");
// Clips of a group changed, or the catalog-wide groups were reordered.
inline const QString ClipGroupVideoClipAdded = QStringLiteral("ClipGroupVideoClipAddedChangeType");
inline const QString ClipGroupVideoClipRemoved = QStringLiteral("ClipGroupVideoClipRemovedChangeType");
inline const QString TapeGroupMounted = QStringLiteral("TapeGroupMountedChangeType");
inline const QString TapeGroupUnmounted = QStringLiteral("TapeGroupUnmountedChangeType");
inline const QString SmartClipGroupSetNewClips = QStringLiteral("RQSmartClipGroupSetNewClipsChangeType");
inline const QString VideoClipAnamorphicChanged = QStringLiteral("VideoClipAnamorphicChangedChangeType");
inline const QString VideoClipKeywordsChanged = QStringLiteral("VideoClipKeywordsChangedChangeType");
inline const QString VideoClipCompressedClipRemoved =
    QStringLiteral("VideoClipCompressedClipRemovedChangeType");

// {"ChangeType": value}
inline QVariantMap userInfo(const QString& value)
{
    return {{Key, value}};
}
} // namespace RQChangeType
