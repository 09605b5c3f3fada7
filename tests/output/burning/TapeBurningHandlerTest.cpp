/*
 * Checks the burn handler without a window: which files go on the disc, how large they are,
 * whether they fit, and which burner is chosen. Tests call devicesScanned directly in place of a
 * monitor, so every effect is visible as soon as the call returns. The fixture supplies two tapes
 * with identical folder contents and counts the change notices the handler posts. A last test
 * covers the volume name on its own.
 */
#include "output/burning/RQTapeBurningHandler.h"
#include "platform/NotificationCenter.h"
#include "tests/output/burning/BurnFixture.h"

namespace {

// Keeps the order of the entries, so comparing the result checks the order on the disc as well as
// its contents.
QStringList discPaths(const RQDiscLayout& layout)
{
    QStringList paths;
    for (const auto& entry : layout.entries())
        paths << entry.discPath;
    return paths;
}

RQBurnMediaState blankDisc(qint64 freeBytes)
{
    return {true, true, freeBytes};
}

class TapeBurningHandlerTest : public BurnFixture {
protected:
    void SetUp() override
    {
        handler = std::make_shared<RQTapeBurningHandler>();
        first = makeTape(QStringLiteral("Summer"));
        second = makeTape(QStringLiteral("Winter"));
        handler->setAllVideoTapes({first, second});
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            RQTapeBurningHandler::recordingDevicesChangedNotification(),
            [this](const platform::Notification&) { ++notices; }, handler);
    }

    std::shared_ptr<RQTapeBurningHandler> handler;
    std::shared_ptr<RQVideoTape> first, second;
    platform::ObserverToken observer;
    // Lets a test tell a scan that changed something from one that repeated the last list.
    int notices = 0;
};

TEST_F(TapeBurningHandlerTest, LayoutLeavesOutOnlyDirectChildrenEndingInLowerCaseDV)
{
    // Ticked in reverse catalogue order, so Winter must come before Summer. At the top of each
    // folder Clip 01.dv is left out, Clip 02.DV stays because of its capitals, and Extra/Clip
    // 03.dv stays because it lies deeper. Children sort with capitals before small letters, which
    // puts clip_00000001.jpg last.
    handler->setSelectedTapesToBurn({second, first});
    const RQDiscLayout excluded = handler->setupTrackToBurnWithName(QStringLiteral("Holidays"));
    // Tapes in ticking order, each folder under its own name, children by name.
    EXPECT_EQ(discPaths(excluded),
              (QStringList{"Winter", "Winter/Clip 02.DV", "Winter/Extra", "Winter/Extra/Clip 03.dv",
                           "Winter/clip_00000001.jpg", "Summer", "Summer/Clip 02.DV", "Summer/Extra",
                           "Summer/Extra/Clip 03.dv", "Summer/clip_00000001.jpg"}));
    EXPECT_EQ(excluded.discName(), QStringLiteral("Holidays"));
    // 2 * 269000 = 538000 bytes: only file contents count, and the folder entries add nothing.
    EXPECT_EQ(excluded.dataBytes(), 2 * (144000 + 120000 + 5000));

    handler->setExcludesDVClips(false);
    const RQDiscLayout whole = handler->setupTrackToBurnWithName(QStringLiteral("Holidays"));
    EXPECT_TRUE(discPaths(whole).contains(QStringLiteral("Summer/Clip 01.dv")));
    // Each tape gains the 360000 bytes of Clip 01.dv, giving 2 * 629000 = 1258000 bytes.
    EXPECT_EQ(whole.dataBytes(), 2 * (360000 + 144000 + 120000 + 5000));
}

TEST_F(TapeBurningHandlerTest, SizeCountsTheWholeTreeAndGrowsWhenDVFilesAreIncluded)
{
    handler->setSelectedTapesToBurn({first});
    const qint64 excluded = handler->sizeOfSelectedTapesToBurn();
    // More than the tape's own size on disk: the subfolder's DV file is burned too.
    EXPECT_GT(excluded, first->tapeSizeOnDiskExcludingDVFiles(true) + 120000);
    handler->setExcludesDVClips(false);
    // At least and not exactly 360000, because this size may include more than file contents,
    // unlike dataBytes().
    EXPECT_GE(handler->sizeOfSelectedTapesToBurn() - excluded, 360000);
    handler->setSelectedTapesToBurn({});
    // With nothing ticked the size is exactly zero, with no fixed amount added for the disc
    // itself.
    EXPECT_EQ(handler->sizeOfSelectedTapesToBurn(), 0);
}

TEST_F(TapeBurningHandlerTest, CapacityJustFittingAndOneByteOver)
{
    auto device = std::make_shared<FakeBurnDevice>(QStringLiteral("/dev/sr0"));
    handler->setSelectedTapesToBurn({first, second});
    const qint64 needed = handler->sizeOfSelectedTapesToBurn();
    // An exact fit is accepted and one byte less is not. A disc whose free space is unknown counts
    // as too small, so a burn is not offered on a guess.
    struct Case {
        std::optional<qint64> free;
        bool overCapacity;
    } cases[] = {{needed, false}, {needed - 1, true}, {needed + 1, false}, {std::nullopt, true}};
    for (const Case& c : cases) {
        handler->devicesScanned({{device, {true, true, c.free}}});
        EXPECT_EQ(handler->selectedTapesOverCapacity(), c.overCapacity) << c.free.value_or(-1);
    }
    // Without a disc nothing is over capacity.
    handler->devicesScanned({{device, {}}});
    EXPECT_FALSE(handler->selectedTapesOverCapacity());
}

TEST_F(TapeBurningHandlerTest, BurnersFollowTheScansByAddress)
{
    // Both burners show the same name and differ only in address, so matching them by name would
    // mix up their discs.
    auto a = std::make_shared<FakeBurnDevice>(QStringLiteral("/dev/sr0"), QStringLiteral("Same Name"));
    auto b = std::make_shared<FakeBurnDevice>(QStringLiteral("/dev/sr1"), QStringLiteral("Same Name"));
    handler->devicesScanned({});
    // Nothing was known before and nothing was found, so an empty scan is no change and posts no
    // notice.
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(handler->selectedRecordingDevice(), nullptr);

    // The first burner to appear is chosen.
    handler->devicesScanned({{a, {}}, {b, blankDisc(1000000)}});
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(handler->selectedRecordingDevice(), a);
    EXPECT_FALSE(handler->mediaInBurner());
    EXPECT_TRUE(handler->freeSpaceOnMediaString().isEmpty());

    // Choosing the other one (same display name) takes its own disc.
    handler->setSelectedRecordingDevice(b);
    // The disc state comes from the last scan's entry for this burner; no new scan is needed after
    // choosing it.
    EXPECT_TRUE(handler->mediaInBurner());
    EXPECT_TRUE(handler->mediaIsBlank());
    EXPECT_EQ(handler->bytesFreeOnMedia(), 1000000);

    // The same list again changes nothing.
    handler->devicesScanned({{a, {}}, {b, blankDisc(1000000)}});
    // Still 1: neither the repeated list nor the choice made by the caller counts as a device
    // change.
    EXPECT_EQ(notices, 1);

    // A disc that is not blank.
    handler->devicesScanned({{a, {}}, {b, {true, false, 0}}});
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(handler->mediaInBurner());
    EXPECT_FALSE(handler->mediaIsBlank());

    // The chosen burner goes: it stays chosen, without a disc.
    handler->devicesScanned({{a, {}}});
    EXPECT_EQ(notices, 3);
    // The handler does not fall back to the remaining burner, so a drive that vanishes for a
    // moment does not change the user's choice.
    EXPECT_EQ(handler->selectedRecordingDevice(), b);
    EXPECT_FALSE(handler->mediaInBurner());
    EXPECT_EQ(handler->bytesFreeOnMedia(), std::nullopt);
}

TEST_F(TapeBurningHandlerTest, TickingKeepsOrderAndIgnoresRepeats)
{
    handler->addToSelectedTapesToBurn(second);
    handler->addToSelectedTapesToBurn(first);
    handler->addToSelectedTapesToBurn(second);
    // The second tick of a tape neither duplicates it nor moves it to the end.
    EXPECT_EQ(handler->selectedTapesToBurn(), (RQTapeBurningHandler::TapeList{second, first}));
    handler->removeFromSelectedTapesToBurn(second);
    EXPECT_EQ(handler->selectedTapesToBurn(), (RQTapeBurningHandler::TapeList{first}));
    EXPECT_FALSE(handler->isSelectedToBurn(second));
}

TEST(DiscLayoutTest, VolumeIdIsTheTrimmedNameOfAtMost32Characters)
{
    // Only the outer spaces go; the one inside the name stays.
    EXPECT_EQ(RQDiscLayout::volumeId(QStringLiteral("  Holidays 2007 ")), QStringLiteral("Holidays 2007"));
    EXPECT_EQ(RQDiscLayout::volumeId(QString(40, QLatin1Char('x'))).size(), 32);
}

} // namespace
