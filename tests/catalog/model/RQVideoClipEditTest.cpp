/*
 * Drives the editing side of a video clip: plain fields, set-once fields, descriptions, search
 * text, file work, the generated id and keywords. AdoptedClip supplies a clip together with a tape
 * and an undo manager; a test edits the clip, ends the pass, then looks at the value, the undo
 * stack and the notices. Ending the pass delivers the notices and also separates one undo step
 * from the next. A table states the rule of each plain setter, and one loop checks them all
 * against it.
 */
#include "tests/catalog/ClipFakes.h"

#include "catalog/model/RQChangeTypes.h"
#include "platform/Assert.h"
#include "platform/NotificationCenter.h"
#include "tests/support/EventLoop.h"

#include <QDateTime>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using cliptest::AdoptedClip;

namespace {

// Counts the clip notices delivered and keeps the ChangeType of the last one.
// Notices still queued from earlier work are delivered before counting starts.
struct NoticeCounter {
    // Members are initialised in declaration order, so flushed runs endPass before token registers
    // the observer; moving flushed below token would let older notices be counted. The callback
    // stores this, so a counter must not be copied or moved.
    NoticeCounter()
        : flushed((rqtest::endPass(), true)),
          token(platform::NotificationCenter::defaultCenter().addObserver(
              RQNotice::VideoClipDidChange, [this](const platform::Notification& notice) {
                  // Each notice overwrites changeType, and one without the key leaves it empty.
                  // The observer names no clip, so notices from other clips would count too.
                  ++count;
                  changeType = notice.userInfo.value(RQChangeType::Key).toString();
              }))
    {
    }
    bool flushed;
    int count = 0;
    QString changeType;
    platform::ObserverToken token;
};

struct SetterCase {
    const char* name;
    std::function<void(RQVideoClip&)> set;
    // Returns a QVariant so that one loop can compare text, numbers, dates and flags alike.
    std::function<QVariant(const RQVideoClip&)> read;
    bool gated;                      // ignored while the tape is not editable
    std::optional<QString> undoName; // none: registers no undo; empty: an unnamed step
    bool notice;
    // The value expected under RQChangeType::Key; empty where the setter sends no notice or a
    // notice without that key.
    QString changeType;
};

const QDateTime kDate(QDate(2007, 7, 4), QTime(12, 30));

// One image object: images are the same only when they are the same image.
const QImage& thumbnail()
{
    static const QImage image(4, 3, QImage::Format_RGB32);
    return image;
}

QString timecodeText(const std::optional<RQTimecode>& timecode)
{
    return timecode ? timecode->timecodeString() : QStringLiteral("none");
}

std::vector<SetterCase> setterCases()
{
    // An empty string still fills the optional, so such a row asks for an undo step without a
    // name, while std::nullopt asks for no step at all.
    const QString unnamed;
    // Each row's value must differ from what a new clip reads, or the loop stops at ASSERT_NE.
    // Offset in frames is set to 0, so a new clip must not read 0 there. The offset 1LL << 40 has
    // only zeroes in its low 32 bits, so a store cut to 32 bits would keep just 0. The image row
    // compares sizes, here 4 by 3.
    return {
        {"name",
         [](RQVideoClip& c) { c.setName("Beach"); },
         [](const RQVideoClip& c) { return QVariant(c.name()); },
         true,
         QString("Clip Name Change"),
         true,
         {}},
        {"duration",
         [](RQVideoClip& c) { c.setDurationInSeconds(12.5f); },
         [](const RQVideoClip& c) { return QVariant(c.durationInSeconds()); },
         true,
         unnamed,
         true,
         {}},
        {"date recorded",
         [](RQVideoClip& c) { c.setDateRecorded(kDate); },
         [](const RQVideoClip& c) { return QVariant(c.dateRecorded()); },
         true,
         QString("Date Recorded Change"),
         true,
         {}},
        {"date accuracy",
         [](RQVideoClip& c) { c.setAnalogDateAccuracy(RQAnalogDateAccuracy("Month", 2)); },
         [](const RQVideoClip& c) { return QVariant(c.analogDateAccuracyValue()); },
         true,
         QString("Date Accuracy Change"),
         true,
         {}},
        {"date imported",
         [](RQVideoClip& c) { c.setDateImported(kDate); },
         [](const RQVideoClip& c) { return QVariant(c.dateImported()); },
         true,
         std::nullopt,
         true,
         {}},
        {"date from DV",
         [](RQVideoClip& c) { c.setDateCameFromDVFootage(true); },
         [](const RQVideoClip& c) { return QVariant(c.dateCameFromDVFootage()); },
         true,
         std::nullopt,
         false,
         {}},
        {"size",
         [](RQVideoClip& c) { c.setSizeInBytes(5'000'000'000); },
         [](const RQVideoClip& c) { return QVariant(c.sizeInBytes()); },
         true,
         std::nullopt,
         true,
         {}},
        {"image",
         [](RQVideoClip& c) { c.setClipImage(thumbnail()); },
         [](const RQVideoClip& c) { return QVariant(c.clipImage().size()); },
         true,
         QString("Clip Image Change"),
         false,
         {}},
        {"description",
         [](RQVideoClip& c) { c.setClipDescription("Waves"); },
         [](const RQVideoClip& c) { return QVariant(c.clipDescription()); },
         true,
         QString("Clip Description Change"),
         true,
         {}},
        {"anamorphic", [](RQVideoClip& c) { c.setAnamorphic(true); },
         [](const RQVideoClip& c) { return QVariant(c.isAnamorphic()); }, true, std::nullopt, true,
         RQChangeType::VideoClipAnamorphicChanged},
        {"preview extension",
         [](RQVideoClip& c) { c.setCompressedMovieExtension("mp4"); },
         [](const RQVideoClip& c) { return QVariant(c.compressedMovieExtension()); },
         false,
         std::nullopt,
         true,
         {}},
        {"clip type",
         [](RQVideoClip& c) { c.setClipType(2); },
         [](const RQVideoClip& c) { return QVariant(c.clipType()); },
         false,
         std::nullopt,
         true,
         {}},
        {"timecode in",
         [](RQVideoClip& c) { c.setTimecodeIn(RQTimecode(1, 2, 3, 4)); },
         [](const RQVideoClip& c) { return QVariant(timecodeText(c.timecodeIn())); },
         true,
         unnamed,
         false,
         {}},
        {"timecode out",
         [](RQVideoClip& c) { c.setTimecodeOut(RQTimecode(1, 2, 3, 4)); },
         [](const RQVideoClip& c) { return QVariant(timecodeText(c.timecodeOut())); },
         true,
         unnamed,
         false,
         {}},
        {"offset",
         [](RQVideoClip& c) { c.setOffset(1LL << 40); },
         [](const RQVideoClip& c) { return QVariant(c.offset()); },
         true,
         unnamed,
         false,
         {}},
        {"movie duration",
         [](RQVideoClip& c) { c.setDurationInMovieTime(90000); },
         [](const RQVideoClip& c) { return QVariant(c.durationInMovieTime()); },
         true,
         unnamed,
         false,
         {}},
        {"offset in frames",
         [](RQVideoClip& c) { c.setOffsetInFrames(0); },
         [](const RQVideoClip& c) { return QVariant(c.offsetInFrames()); },
         true,
         unnamed,
         false,
         {}},
        {"frames",
         [](RQVideoClip& c) { c.setDurationInFrames(300); },
         [](const RQVideoClip& c) { return QVariant(c.durationInFrames()); },
         true,
         unnamed,
         false,
         {}},
        {"split",
         [](RQVideoClip& c) { c.setHasBeenSplit(true); },
         [](const RQVideoClip& c) { return QVariant(c.hasBeenSplit()); },
         true,
         unnamed,
         false,
         {}},
        {"captured",
         [](RQVideoClip& c) { c.setWasCaptured(true); },
         [](const RQVideoClip& c) { return QVariant(c.wasCaptured()); },
         true,
         std::nullopt,
         false,
         {}},
        {"import ordering",
         [](RQVideoClip& c) { c.setImportOrdering(7); },
         [](const RQVideoClip& c) { return QVariant(c.importOrdering()); },
         false,
         std::nullopt,
         false,
         {}},
        {"clip number",
         [](RQVideoClip& c) { c.setUniqueId("00000042"); },
         [](const RQVideoClip& c) { return QVariant(c.uniqueId()); },
         false,
         std::nullopt,
         false,
         {}},
        {"original path",
         [](RQVideoClip& c) { c.setPathToOriginalClip("/footage/other.dv"); },
         [](const RQVideoClip& c) { return QVariant(c.pathToOriginalClip()); },
         true,
         std::nullopt,
         false,
         {}},
        {"original creation date",
         [](RQVideoClip& c) { c.setOriginalClipCreationDate(kDate.addDays(-3)); },
         [](const RQVideoClip& c) { return QVariant(c.originalClipCreationDate()); },
         true,
         std::nullopt,
         false,
         {}},
    };
}

} // namespace

TEST(RQVideoClipEdit, EverySetterFollowsItsRule)
{
    for (const SetterCase& c : setterCases()) {
        SCOPED_TRACE(c.name);
        {
            // First the same call on a tape that is not editable. The block ends the life of this
            // clip and counter before the second half builds its own.
            AdoptedClip locked;
            const QVariant initial = c.read(*locked.clip);
            locked.tape->editable = false;
            NoticeCounter notices;
            c.set(*locked.clip);
            rqtest::endPass();
            // One comparison serves both kinds of row: a gated setter must leave the value as it
            // was, an ungated one such as clip type must change it.
            EXPECT_EQ(c.read(*locked.clip) == initial, c.gated);
            if (c.gated) { // the others change even there
                EXPECT_FALSE(locked.undo->canUndo());
                EXPECT_EQ(notices.count, 0);
            }
        }
        AdoptedClip a;
        const QVariant initial = c.read(*a.clip);
        // Built after the clip, so notices from adopting it are flushed and not counted.
        NoticeCounter notices;
        c.set(*a.clip);
        rqtest::endPass();
        const QVariant changed = c.read(*a.clip);
        ASSERT_NE(changed, initial);
        EXPECT_EQ(notices.count, c.notice ? 1 : 0);
        EXPECT_EQ(notices.changeType, c.changeType);
        ASSERT_EQ(a.undo->canUndo(), c.undoName.has_value());
        if (c.undoName) {
            EXPECT_EQ(a.undo->undoActionName(), *c.undoName);
        }

        // The same value again changes, registers and posts nothing.
        notices.count = 0;
        c.set(*a.clip);
        rqtest::endPass();
        EXPECT_EQ(notices.count, 0);
        if (c.undoName) {
            // A single undo must reach the initial value and empty the stack, which also shows
            // that the repeated set added no step.
            a.undo->undo();
            EXPECT_EQ(c.read(*a.clip), initial);
            EXPECT_FALSE(a.undo->canUndo());
            a.undo->redo();
            EXPECT_EQ(c.read(*a.clip), changed);
        } else {
            EXPECT_FALSE(a.undo->canUndo());
        }
        rqtest::endPass(); // delivers the notices of undo and redo here
    }
}

TEST(RQVideoClipEdit, ANullOriginalPathIsAProgrammingFault)
{
    AdoptedClip a;
    a.clip->setPathToOriginalClip("/footage/a.dv");
    try {
        a.clip->setPathToOriginalClip(QString());
        // Reached only when the null path is accepted without an exception, which must fail the
        // test.
        ADD_FAILURE() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
        EXPECT_EQ(failure.text(), "setPathToOriginalClip: arg was nil");
    }
    // The argument is checked before anything is stored, so the earlier path survives the failed
    // call.
    EXPECT_EQ(a.clip->pathToOriginalClip(), "/footage/a.dv");
}

TEST(RQVideoClipEdit, OneWayAndSetOnceFieldsKeepTheirFirstValue)
{
    AdoptedClip a;
    a.clip->setUniqueId("00000001");
    a.clip->setUniqueId("00000002");
    a.clip->setDateImported(kDate);
    a.clip->setDateImported(kDate.addDays(1));
    a.clip->setImportOrdering(3);
    a.clip->setImportOrdering(4);
    a.clip->setWasCaptured(true);
    // Both flags go only from false to true through their setters; a later false is ignored
    // without an error.
    a.clip->setWasCaptured(false);
    a.clip->setHasBeenSplit(true);
    a.clip->setHasBeenSplit(false);
    EXPECT_EQ(a.clip->uniqueId(), "00000001");
    EXPECT_EQ(a.clip->dateImported(), kDate);
    EXPECT_EQ(a.clip->importOrdering(), 3);
    EXPECT_TRUE(a.clip->wasCaptured());
    EXPECT_TRUE(a.clip->hasBeenSplit());
    // Undo alone may take the split flag back, and redo sets it again.
    rqtest::endPass();
    // Of the setters used here only the split flag registers undo, as the table shows, so one undo
    // reaches it.
    a.undo->undo();
    EXPECT_FALSE(a.clip->hasBeenSplit());
    a.undo->redo();
    EXPECT_TRUE(a.clip->hasBeenSplit());
}

TEST(RQVideoClipEdit, EmptyDescriptionsAreTheSameText)
{
    AdoptedClip a;
    NoticeCounter notices;
    // A new clip has no description, so setting an empty one must not count as an edit.
    a.clip->setClipDescription(QStringLiteral(""));
    rqtest::endPass();
    EXPECT_FALSE(a.undo->canUndo());
    EXPECT_EQ(notices.count, 0);
    EXPECT_FALSE(a.clip->hasClipDescription());
    EXPECT_EQ(a.clip->clipDescriptionNewlinesRemoved(), "");
    a.clip->setClipDescription("two\nlines");
    EXPECT_EQ(a.clip->clipDescriptionNewlinesRemoved(), "two lines");
}

TEST(RQVideoClipEdit, SearchTextFollowsTheRecordingDateThroughUndo)
{
    AdoptedClip a;
    a.clip->setDateRecorded(QDateTime(QDate(2007, 7, 4), QTime(9, 0)));
    // Ending the pass between the two dates makes them separate steps, so the undo below takes
    // back only the second.
    rqtest::endPass();
    // Month name, month in two digits, day without padding, then year, so a search can hit the
    // month as word or number.
    EXPECT_EQ(a.clip->dateRecordedStringForSearching(), "July 07 4 2007");
    a.clip->setDateRecorded(QDateTime(QDate(2008, 12, 25), QTime(9, 0)));
    rqtest::endPass();
    EXPECT_EQ(a.clip->dateRecordedStringForSearching(), "December 12 25 2008");
    a.undo->undo();
    // The text is derived from the date, so undo has to refresh it too; a stale copy would still
    // say December.
    EXPECT_EQ(a.clip->dateRecordedStringForSearching(), "July 07 4 2007");
    EXPECT_EQ(a.clip->dateRecordedYear(), QVariant(2007));
    // No import date was set, so its month is an invalid QVariant and not a number.
    EXPECT_FALSE(a.clip->dateImportedMonth().isValid());
}

TEST(RQVideoClipEdit, FileWorkFollowsTheEdits)
{
    // Declared before the clip, so it is in place when adoption names the clip, and is destroyed
    // after it.
    cliptest::InstalledFiles installed;
    AdoptedClip a;
    EXPECT_EQ(a.clip->filesystemName(), "Clip 1"); // named when adopted
    a.clip->setVideoSource(a.tape);
    EXPECT_EQ(a.clip->filesystemName(), "Clip 1"); // and only once
    // Drops the calls made so far, so the list below holds those of the edits alone.
    installed.files->calls.clear();
    a.clip->setName("Old");
    a.clip->setName("New");
    a.clip->setAnamorphic(true);
    a.clip->setClipImage(QImage(2, 2, QImage::Format_RGB32));
    a.clip->setOffset(10); // no notice: no metadata rewrite
    // No pass is ended before this check, so the file calls happen during the setters. Each name
    // change gives a rename from the previous name, empty at first, and then metadata. The shape
    // change is followed by metadata as well; the image is not, in line with its table row, which
    // has no notice.
    EXPECT_EQ(installed.files->calls, (QStringList{"renamed  -> Old", "metadata", "renamed Old -> New",
                                                   "metadata", "shape", "metadata", "image"}));

    installed.files->previewSize = 4096;
    installed.files->thumbnail = QImage(8, 6, QImage::Format_RGB32);
    // Brings in the new thumbnail from the files without a call to setClipImage.
    a.clip->videoSourcePathWasUpdated();
    EXPECT_EQ(a.clip->clipImage().size(), QSize(8, 6));
    EXPECT_EQ(a.clip->compressedSizeInBytes(), 4096u);
    installed.files->previewSize = 1;
    EXPECT_EQ(a.clip->compressedSizeInBytes(), 4096u); // cached
}

TEST(RQVideoClipEdit, GloballyUniqueIdIsMadeAndAnnouncedOnce)
{
    const auto clip = RQVideoClip::create();
    NoticeCounter notices;
    // The id is made on the first read, so this getter changes the clip and queues a notice. Later
    // reads return the same id and post nothing.
    const QString id = clip->globallyUniqueId();
    EXPECT_FALSE(id.isEmpty());
    rqtest::endPass();
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(clip->globallyUniqueId(), id);
    rqtest::endPass();
    EXPECT_EQ(notices.count, 1);
    EXPECT_NE(RQVideoClip::create()->globallyUniqueId(), id);
}

TEST(RQVideoClipEdit, KeywordsWorkOnLockedTapesAsSingleUndoSteps)
{
    AdoptedClip a;
    auto family = std::make_shared<cliptest::FakeKeyword>("K1", "Family");
    auto kids = std::make_shared<cliptest::FakeKeyword>("K2", "Kids", family);
    auto beach = std::make_shared<cliptest::FakeKeyword>("K3", "Beach");
    a.tape->keywords->all = {family, kids, beach};
    // Unlike the gated setters in the table, keyword edits must go through on a tape that is not
    // editable.
    a.tape->editable = false;
    NoticeCounter notices;

    a.clip->addToKeywords("K3");
    a.clip->addToKeywords("K2");
    // A repeated id is ignored: the four calls leave three ids, in the order they were added.
    a.clip->addToKeywords("K2");
    a.clip->addToKeywords("gone"); // no keyword has it: kept, but resolves to nothing
    rqtest::endPass();
    EXPECT_EQ(a.clip->keywordIds(), (QStringList{"K3", "K2", "gone"}));
    EXPECT_EQ(notices.changeType, RQChangeType::VideoClipKeywordsChanged);
    ASSERT_EQ(a.clip->keywords().size(), 2u);
    EXPECT_EQ(kids->undoManager, a.undo);
    EXPECT_EQ(a.clip->keywordsForDisplay(), "Kids, Beach"); // the store's order
    EXPECT_TRUE(a.clip->hasKeyword(kids));
    EXPECT_FALSE(a.clip->hasKeyword(family));
    // The clip has kids, whose parent is family, so family matches here although the clip does not
    // list it.
    EXPECT_TRUE(a.clip->hasKeywordOrMatchesParent(family));
    EXPECT_EQ(a.undo->undoActionName(), "Keyword Addition");

    a.clip->removeFromKeywords("K3");
    // Makes the removal a step of its own, so the undo below brings Beach back and leaves the
    // earlier additions in place.
    rqtest::endPass();
    EXPECT_EQ(a.undo->undoActionName(), "Keyword Removal");
    EXPECT_EQ(a.clip->keywordsForDisplay(), "Kids");
    a.undo->undo();
    EXPECT_EQ(a.clip->keywordsForDisplay(), "Kids, Beach");
    a.undo->redo();
    EXPECT_EQ(a.clip->keywordsForDisplay(), "Kids");
}
