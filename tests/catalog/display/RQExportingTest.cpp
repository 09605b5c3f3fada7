// The export field tables and the texts their key paths reach.
#include "tests/catalog/ClipFilesFixture.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/display/RQVideoSourceExporting.h"

using namespace clipfilestest;

TEST_F(ClipFilesTest, EveryFieldOfEveryTableHasAText)
{
    const auto clip = addClip("Beach");
    // Pairs the ordered keys, which give the sequence of the fields, with the map from each key to
    // its path. The tables are held by address, which needs the functions to return references and
    // not temporary copies.
    const std::vector<std::pair<const QStringList*, const QMap<QString, QString>*>> clipTables = {
        {&RQVideoClipExporting::userReadableExportKeys(),
         &RQVideoClipExporting::userReadableExportKeyPathsByKey()},
        {&RQVideoClipExporting::userReadableBCLExportKeys(),
         &RQVideoClipExporting::userReadableBCLExportKeyPathsByKey()},
        {&RQVideoClipExporting::userReadableContactSheetKeys(),
         &RQVideoClipExporting::userReadableContactSheetKeyPathsByKey()},
    };
    for (const auto& [keys, paths] : clipTables) {
        // Equal sizes, together with the lookup of each key below, leave no path without a key as
        // long as no key is repeated.
        EXPECT_EQ(keys->size(), paths->size());
        for (const QString& key : *keys) {
            // Stops here on a missing key, since value() would hand on an empty path and hide the
            // real cause.
            ASSERT_TRUE(paths->contains(key)) << key.toStdString();
            // Tests for null and not for empty: null is the answer to an unknown path, as
            // "noSuchKey" shows below.
            EXPECT_FALSE(RQVideoClipExporting::valueForKeyPath(*clip, paths->value(key)).isNull())
                << key.toStdString();
        }
    }
    EXPECT_EQ(RQVideoClipExporting::userReadableExportKeys().size(), 18);
    EXPECT_EQ(RQVideoClipExporting::userReadableExportKeys().first(), "Clip name");
    EXPECT_EQ(RQVideoClipExporting::userReadableBCLExportKeys(),
              (QStringList{"Name", "Description", "Media Start", "Media End", "Reel", "Anamorphic"}));
    EXPECT_EQ(RQVideoClipExporting::userReadableContactSheetKeys().size(), 10);

    for (const QString& key : RQVideoSourceExporting::userReadableExportKeys())
        EXPECT_FALSE(RQVideoSourceExporting::valueForKeyPath(
                         *t.tape, RQVideoSourceExporting::userReadableExportKeyPathsByKey().value(key))
                         .isNull())
            << key.toStdString();
    EXPECT_EQ(RQVideoSourceExporting::userReadableExportKeys().size(), 8);
    EXPECT_TRUE(RQVideoClipExporting::valueForKeyPath(*clip, "noSuchKey").isNull());
}

TEST_F(ClipFilesTest, ClipTexts)
{
    const auto clip = addClip("Beach");
    // The fraction is dropped and not rounded: 65.9 seconds read "01:05", not "01:06".
    clip->setDurationInSeconds(65.9f);
    // An unset timecode has a visible "n/a", whereas a missing import number or compressed file
    // gives an empty text.
    EXPECT_EQ(RQVideoClipExporting::timecodeInString(*clip), "n/a");
    EXPECT_EQ(RQVideoClipExporting::timecodeOutString(*clip), "n/a");
    EXPECT_EQ(RQVideoClipExporting::importOrderingString(*clip), "");
    EXPECT_EQ(RQVideoClipExporting::compressedSizeString(*clip), "");
    EXPECT_EQ(RQVideoClipExporting::durationString(*clip), "01:05");
    EXPECT_EQ(RQVideoClipExporting::isAnamorphicShortString(*clip), "N");
    // A path of two steps, from the clip to its video source and on to that source's name.
    EXPECT_EQ(RQVideoClipExporting::valueForKeyPath(*clip, "videoSource.name"), "Tape");

    clip->setTimecodeIn(RQTimecode(0, 1, 2, 3));
    clip->setImportOrdering(4);
    // 1536 bytes are 1.5 times 1024. No setter is called for the size or the compressed state;
    // both texts follow from the file at this path.
    writeFile(RQClipFiles::compressedMoviePath(*clip), QByteArray(1536, 'x'));
    EXPECT_EQ(RQVideoClipExporting::timecodeInString(*clip), "00:01:02;03");
    EXPECT_EQ(RQVideoClipExporting::timecodeInNoFramesString(*clip), "00:01:02");
    EXPECT_EQ(RQVideoClipExporting::importOrderingString(*clip), "4");
    // Compares only the number, leaving the unit's text open.
    EXPECT_TRUE(RQVideoClipExporting::compressedSizeString(*clip).startsWith("1.5"));
    EXPECT_EQ(RQVideoClipExporting::clipHasBeenCompressedString(*clip), "Yes");
    EXPECT_EQ(RQVideoSourceExporting::valueForKeyPath(*t.tape, "tapeType"), t.tape->internalTapeType());
}
