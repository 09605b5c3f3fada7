/*
 * Exercises a tape's kind, its length, the editing of its dates and its cached size on disk. Kinds
 * have two spellings: callers pass and read the display text, while a shorter internal text is
 * what the tests find again after saving and reading the tape file. Tests that touch the disk open
 * a catalog fixture first, because the tape needs a folder there; the others work on tapes in
 * memory.
 */
#include "catalog/model/RQVideoTape.h"
#include "tests/catalog/CatalogFixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

TEST(TapeKinds, ListsAndTypesByDisplayText)
{
    EXPECT_EQ(RQVideoTape::possibleTapeTypes(),
              (QStringList{"Unknown", "Analog/Hi-8/8mm", "DV (not Digital-8)", "Digital-8", "DVD"}));
    EXPECT_EQ(RQVideoTape::possibleTapeLengths(),
              (QStringList{"15", "30", "45", "60", "80", "90", "120", "150", "180", "210", "240"}));
    // "Hi-8" is just part of a display text, so the lookup yields null. createWithType does not
    // refuse it: it still returns a tape, with an empty internal type.
    EXPECT_EQ(RQVideoTape::videoTapeWithType("Hi-8", 60), nullptr);
    const auto made = RQVideoTape::createWithType("Hi-8", 60);
    EXPECT_TRUE(made->internalTapeType().isEmpty());
    EXPECT_EQ(made->name(), "New Tape");

    rqtest::CatalogFixture fixture;
    fixture.open();
    const auto tape = RQVideoTape::videoTapeWithType("DV (not Digital-8)", 80);
    ASSERT_TRUE(tape);
    fixture.catalog->setupNewVideoSource(tape, "Holiday");
    EXPECT_EQ(tape->internalTapeType(), "DV tape");
    EXPECT_EQ(tape->videoTapeType(), "DV (not Digital-8)");
    ASSERT_TRUE(tape->save());
    const auto copy =
        RQVideoTape::readFromFile(QDir(tape->videoSourcePath()).filePath("cataloged_tape.data"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->internalTapeType(), "DV tape");
    EXPECT_EQ(copy->tapeLengthInMinutes(), 80);
}

TEST(TapeKinds, TypeChangeIsUndoableAndNeedsAnEditableTape)
{
    const auto tape = RQVideoTape::createWithType("DV (not Digital-8)", 60);
    const auto undo = std::make_shared<platform::UndoManager>();
    tape->setUndoManager(undo);
    rqtest::endPass();
    tape->setVideoTapeType("Digital-8");
    EXPECT_EQ(tape->internalTapeType(), "Digital-8 tape");
    // Ending the pass before and after the change keeps it apart from earlier work, so one undo
    // goes back exactly to "DV tape".
    rqtest::endPass();
    EXPECT_EQ(undo->undoActionName(), "Video Tape Type Change");
    undo->undo();
    EXPECT_EQ(tape->internalTapeType(), "DV tape");
    undo->redo();
    EXPECT_EQ(tape->internalTapeType(), "Digital-8 tape");

    // On a tape that is not editable the setter changes nothing, so "DVD" is dropped.
    tape->setEditable(false);
    tape->setVideoTapeType("DVD");
    EXPECT_EQ(tape->internalTapeType(), "Digital-8 tape");
}

TEST(TapeKinds, DVDatesAreEditableOnAnalogTapesOrWhenAllowed)
{
    const struct {
        const char* type;
        bool allow;
        bool editable;
    } cases[] = {{"Analog/Hi-8/8mm", false, true},
                 {"DV (not Digital-8)", false, false},
                 {"DV (not Digital-8)", true, true},
                 {"Digital-8", false, false},
                 {"Unknown", true, true}};
    for (const auto& c : cases) {
        const auto tape = RQVideoTape::createWithType(c.type, 60);
        tape->setAllowsDVDatesToBeEditable(c.allow);
        EXPECT_EQ(tape->clipDateRecordedIsEditable(), c.editable) << c.type << " " << c.allow;
    }
}

TEST(TapeSizeOnDisk, CachedPerFlagUntilTheFolderChanges)
{
    rqtest::CatalogFixture fixture;
    fixture.open();
    const auto tape = fixture.addTape("Sizes", 0);
    const QDir folder(tape->videoSourcePath());
    rqtest::writeBytes(folder.filePath("a.dv"), QByteArray(1000, 'd'));
    rqtest::writeBytes(folder.filePath("b.mov"), QByteArray(300, 'm'));
    QDir(tape->videoSourcePath()).mkdir("Inner");
    rqtest::writeBytes(folder.filePath("Inner/c.mov"), QByteArray(5000, 'x'));
    // Only the extension "dv" itself is left out; a link counts as the link.
    rqtest::writeBytes(folder.filePath("e.DV"), QByteArray(20, 'e'));
    ASSERT_TRUE(QFile::link(folder.filePath("Inner/c.mov"), folder.filePath("link.mov")));
    // lstat measures a link itself; stat would follow it and report the 5000 bytes of Inner/c.mov.
    const auto own = [&](const char* name) {
        struct stat facts {};
        EXPECT_EQ(::lstat(QFile::encodeName(folder.filePath(name)).constData(), &facts), 0) << name;
        return qint64(facts.st_size);
    };
    // Left out are the 1000 bytes of a.dv and, since subfolders are not descended into, the 5000
    // inside Inner; the folder counts with its own entry size.
    const qint64 kept = own("cataloged_tape.data") + 300 + 20 + own("Inner") + own("link.mov");
    EXPECT_EQ(own("link.mov"), folder.filePath("Inner/c.mov").toLocal8Bit().size());

    EXPECT_EQ(tape->tapeSizeOnDiskExcludingDVFiles(true), kept);
    EXPECT_EQ(tape->tapeSizeOnDiskExcludingDVFiles(false), kept + 1000); // the other flag: afresh
    rqtest::writeBytes(folder.filePath("d.mov"), QByteArray(7, 'n'));
    EXPECT_EQ(tape->tapeSizeOnDiskExcludingDVFiles(false), kept + 1000); // cached
    // The 7 bytes of d.mov show up after this call: kept + 1000 becomes kept + 1007. Without it
    // the cached sum stays.
    tape->noteSizeOnDiskChanged();
    EXPECT_EQ(tape->tapeSizeOnDiskExcludingDVFiles(false), kept + 1007);
}

} // namespace
