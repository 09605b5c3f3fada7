/*
 * Decides whether a command may run by looking its action name up in a static table of predicates
 * and applying the match to the caller's Selection. Menu items first pass through a few cases of
 * their own and then fall back to the same table. No live state is read, so an answer is only as
 * current as the snapshot handed in.
 */
#include "app/shell/RQCommandRules.h"

#include <QHash>

#include <functional>

namespace {

using Selection = RQCommandRules::Selection;
using Rule = std::function<bool(const Selection&)>;

bool anyClip(const Selection& s)
{
    return s.selectedClips > 0;
}

bool tape(const Selection& s)
{
    return s.tapeSelected;
}

// The table is built on the first call and shared afterwards. Its predicates capture nothing, so
// they can be reused for every snapshot.
const QHash<QString, Rule>& rules()
{
    static const QHash<QString, Rule> table = {
        {QStringLiteral("openMovieViewerForClips:"), anyClip},
        {QStringLiteral("revealDVClipInFinder:"),
         [](const Selection& s) { return s.selectedClips == 1 && s.singleClipHasDVFile; }},
        {QStringLiteral("revealCompressedClipInFinder:"),
         [](const Selection& s) { return s.selectedClips == 1 && s.singleClipIsCompressed; }},
        {QStringLiteral("delete:"),
         [](const Selection& s) {
             // A selected tape group settles the answer alone: one on removable media is refused
             // even when selectedContainers is 1.
             if (s.tapeGroupSelected)
                 return !s.tapeGroupIsUngrouped && !s.tapeGroupIsOnRemovableMedia;
             return s.selectedContainers == 1 && s.singleContainerIsEditable;
         }},
        {QStringLiteral("archiveClipsInVideoSource:"),
         [](const Selection& s) { return s.selectedClips > 0 || s.selectedContainers > 0; }},
        {QStringLiteral("addNewGroup:"), [](const Selection& s) { return s.selectedRowTakesGroups; }},
        {QStringLiteral("changeTapeDVLocation:"), tape},
        {QStringLiteral("importClips:"), tape},
        {QStringLiteral("captureVideo:"),
         [](const Selection& s) { return s.tapeSelected && !s.captureWindowVisible; }},
        {QStringLiteral("deleteOriginalCapturedClips:"),
         [](const Selection& s) { return s.tapeSelected && s.tapeHasCapturedClips; }},
        {QStringLiteral("undo:"), [](const Selection& s) { return s.canUndo; }},
        {QStringLiteral("redo:"), [](const Selection& s) { return s.canRedo; }},
        {QStringLiteral("changeDateRecordedDates:"), anyClip},
        {QStringLiteral("exportClips:"), anyClip},
        {QStringLiteral("openDVMovieViewerForClips:"),
         [](const Selection& s) { return s.allClipsHaveDVFile; }},
        {QStringLiteral("openCompressedMovieViewerForClips:"),
         [](const Selection& s) { return s.allClipsAreCompressed; }},
        {QStringLiteral("editSmartGroup:"), [](const Selection& s) { return s.smartGroupSelected; }},
        {QStringLiteral("sortGroupsByClipDate:"),
         [](const Selection& s) { return s.singleItemSortsGroupsByClipDate; }},
    };
    return table;
}

} // namespace

bool RQCommandRules::validateAction(const QString& action, const Selection& selection)
{
    const auto rule = rules().constFind(action);
    // The end test must come first, as it keeps a missing entry from being dereferenced.
    // "burnDisc:" has no entry, so it is allowed whatever is selected.
    return rule == rules().constEnd() || (*rule)(selection);
}

bool RQCommandRules::validateMenuItem(const QString& action, const Selection& selection)
{
    if (action == QLatin1String("changedClipDisplayMode:") || action == QLatin1String("toggleKeywords:"))
        return true;
    if (action == QLatin1String("splitAtFront:"))
        return selection.clipAreaCanSplitAtFront;
    // Renaming a tape group depends on its own editable flag, not on the ungrouped and
    // removable-media flags that "delete:" reads. Without such a group, exactly one editable
    // container is needed; two selected containers are refused.
    if (action == QLatin1String("editNameInOutlineView:"))
        return (selection.tapeGroupSelected && selection.tapeGroupIsEditable) ||
               (selection.selectedContainers == 1 && selection.singleContainerIsEditable);
    return validateAction(action, selection);
}
