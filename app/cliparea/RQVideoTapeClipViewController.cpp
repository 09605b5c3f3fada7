/*
 * Adapts the general container table to tapes. It supplies the columns and converts between the
 * base class's containers and RQVideoSource pointers, in both directions. A double click on a row
 * ends in the outline selection service, which is given the tape when exactly one is selected.
 */
#include "app/cliparea/RQVideoTapeClipViewController.h"

#include "app/cliparea/RQClipAreaServices.h"
#include "catalog/model/RQVideoSource.h"
#include "platform/Localization.h"

namespace {

// Each entry pairs the key of a column with its translated heading.
std::vector<RQClipContainerTableModel::Column> tapeColumns()
{
    return {{QStringLiteral("name"), platform::tr("Name")},
            {QStringLiteral("numberOfClipsString"), platform::tr("Clips")},
            {QStringLiteral("totalLengthOfAllClipsString"), platform::tr("Length")},
            {QStringLiteral("numberOfCompressedClipsString"), platform::tr("Compressed")},
            {QStringLiteral("numberOfOriginalClipsString"), platform::tr("DV Files")},
            {QStringLiteral("containerDescription"), platform::tr("Description")}};
}

} // namespace

RQVideoTapeClipViewController::RQVideoTapeClipViewController(QObject* parent)
    : RQContainerTableClipViewController(tapeColumns(), parent)
{
}

std::vector<std::shared_ptr<RQVideoSource>> RQVideoTapeClipViewController::videoTapes() const
{
    std::vector<std::shared_ptr<RQVideoSource>> tapes;
    for (const RQVideoClipContainerPtr& container : model()->containers()) {
        // Containers that are not tapes are left out, so the result can be shorter than the table
        // and its positions need not match the rows.
        if (auto tape = std::dynamic_pointer_cast<RQVideoSource>(container))
            tapes.push_back(std::move(tape));
    }
    return tapes;
}

void RQVideoTapeClipViewController::setVideoTapes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes)
{
    setContainers(RQVideoClipContainerList(tapes.begin(), tapes.end()));
}

std::vector<std::shared_ptr<RQVideoSource>> RQVideoTapeClipViewController::selectedVideoTapes() const
{
    std::vector<std::shared_ptr<RQVideoSource>> tapes;
    for (const RQVideoClipContainerPtr& container : selectedContainers()) {
        if (auto tape = std::dynamic_pointer_cast<RQVideoSource>(container))
            tapes.push_back(std::move(tape));
    }
    return tapes;
}

void RQVideoTapeClipViewController::tapeDoubleClicked()
{
    const auto tapes = selectedVideoTapes();
    const auto& select = RQClipAreaServices::shared().selectItemInOutline;
    // Nothing happens with no tape, with several, or without the service.
    if (tapes.size() == 1 && select)
        select(tapes.front());
}

// The row is ignored because the selection decides which tape is meant.
void RQVideoTapeClipViewController::rowDoubleClicked(int)
{
    tapeDoubleClicked();
}
