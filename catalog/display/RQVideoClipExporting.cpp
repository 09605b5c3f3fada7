/*
 * Gives each exported clip field a localized name, a key path and a text. Three tables, one per
 * kind of export, hold the names in order and lead from a name to its key path; valueForKeyPath
 * then finds the getter for that key path and runs it on the clip. Names are thus only labels, and
 * the key path is what ties a table to getters(). Tables and getters are function-local statics,
 * built at the first call that needs them and not changed afterwards.
 */
#include "catalog/display/RQVideoClipExporting.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "platform/Localization.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using Field = std::pair<const char*, const char*>; // English field name, key path

// The list is needed beside the map because QMap sorts by key: only keys remembers the order in
// which the fields were given.
struct Table {
    QStringList keys;
    QMap<QString, QString> keyPaths;
};

// The names of one table must stay distinct after translation. If two came out the same, keys
// would hold that text twice while keyPaths kept only the later key path, so both fields would
// show the same value.
Table makeTable(const std::vector<Field>& fields)
{
    Table table;
    for (const auto& [name, keyPath] : fields) {
        const QString localized = platform::tr(name);
        table.keys.append(localized);
        table.keyPaths.insert(localized, QString::fromLatin1(keyPath));
    }
    return table;
}

// Each key path here needs an entry with exactly the same spelling in getters(); otherwise
// valueForKeyPath answers the field with a null string. The order of the rows is the order of
// userReadableExportKeys().
const Table& csvTable()
{
    // Names are translated once, at the first call, so a language change after that does not reach
    // the table.
    static const Table table = makeTable({
        {"Clip name", "name"},
        {"Date recorded", "dateRecordedString"},
        {"DV clip size", "originalDVSizeString"},
        {"Clip description", "clipDescription"},
        {"Duration", "durationString"},
        {"Date imported (into RQ)", "dateImportedString"},
        {"Date came from clip", "dateCameFromDVFootageString"},
        {"Compressed clip size", "compressedSizeString"},
        {"Timecode in/out", "timecodeInOutString"},
        {"Timecode in", "timecodeInString"},
        {"Timecode out", "timecodeOutString"},
        {"Clip has been compressed", "clipHasBeenCompressedString"},
        {"Keywords", "keywordsForDisplay"},
        {"Import ordering", "importOrderingString"},
        {"Tape name", "videoSource.name"},
        {"Original clip filename", "userDisplayablePathToOriginalClip"},
        {"Compressed clip filename", "userDisplayablePathToCompressedClip"},
        {"Anamorphic (widescreen)", "isAnamorphicString"},
    });
    return table;
}

// "Anamorphic" uses the one-letter isAnamorphicShortString here, where the other two tables use
// the translated Yes or No of isAnamorphicString.
const Table& bclTable()
{
    static const Table table = makeTable({
        {"Name", "name"},
        {"Description", "clipDescription"},
        {"Media Start", "timecodeInString"},
        {"Media End", "timecodeOutString"},
        {"Reel", "videoSource.name"},
        {"Anamorphic", "isAnamorphicShortString"},
    });
    return table;
}

// Labels belong to their own table and cannot be used to look up a key path in another: "Import
// date (RQ)" here and "Date imported (into RQ)" in the CSV table both lead to dateImportedString.
// The timecode range comes from the variant without frames, and the original clip is shown by
// originalClipFilename instead of the displayable path.
const Table& contactSheetTable()
{
    static const Table table = makeTable({
        {"Tape name", "videoSource.name"},
        {"Date recorded", "dateRecordedString"},
        {"Duration", "durationString"},
        {"Import date (RQ)", "dateImportedString"},
        {"Date came from clip", "dateCameFromDVFootageString"},
        {"Timecode in/out", "timecodeInOutNoFramesString"},
        {"Clip is compressed", "clipHasBeenCompressedString"},
        {"Import ordering", "importOrderingString"},
        {"Original filename", "originalClipFilename"},
        {"Widescreen", "isAnamorphicString"},
    });
    return table;
}

// Asks for the translation at each call, unlike the field names, which are kept from the first use
// of their table.
QString yesNo(bool value)
{
    return value ? platform::tr("Yes") : platform::tr("No");
}

using Getter = std::function<QString(const RQVideoClip&)>;

// Maps a key path to the function that makes its text. It covers the key paths of all three tables
// and also timecodeInNoFramesString, which no table lists but valueForKeyPath answers. A new field
// needs an entry here as well as a table row. The dot in "videoSource.name" has no special
// meaning: the whole string is one key, not a path that is walked.
const QMap<QString, Getter>& getters()
{
    using E = RQVideoClipExporting;
    static const QMap<QString, Getter> map{
        {QStringLiteral("name"), [](const RQVideoClip& c) { return c.name(); }},
        {QStringLiteral("clipDescription"), [](const RQVideoClip& c) { return c.clipDescription(); }},
        {QStringLiteral("timecodeInOutString"), [](const RQVideoClip& c) { return c.timecodeInOutString(); }},
        {QStringLiteral("timecodeInOutNoFramesString"),
         [](const RQVideoClip& c) { return c.timecodeInOutNoFramesString(); }},
        {QStringLiteral("keywordsForDisplay"), [](const RQVideoClip& c) { return c.keywordsForDisplay(); }},
        {QStringLiteral("videoSource.name"),
         [](const RQVideoClip& c) {
             // A clip may have no tape; the field is then empty, and the test keeps name() from
             // being called through a null pointer.
             const auto tape = RQClipFiles::tapeOf(c);
             return tape ? tape->name() : QString(QLatin1String(""));
         }},
        {QStringLiteral("originalClipFilename"), &RQClipFiles::originalClipFilename},
        {QStringLiteral("userDisplayablePathToOriginalClip"),
         &RQClipFiles::userDisplayablePathToOriginalClip},
        {QStringLiteral("userDisplayablePathToCompressedClip"),
         &RQClipFiles::userDisplayablePathToCompressedClip},
        {QStringLiteral("dateRecordedString"), &E::dateRecordedString},
        {QStringLiteral("durationString"), &E::durationString},
        {QStringLiteral("dateImportedString"), &E::dateImportedString},
        {QStringLiteral("dateCameFromDVFootageString"), &E::dateCameFromDVFootageString},
        {QStringLiteral("originalDVSizeString"), &E::originalDVSizeString},
        {QStringLiteral("compressedSizeString"), &E::compressedSizeString},
        {QStringLiteral("timecodeInString"), &E::timecodeInString},
        {QStringLiteral("timecodeOutString"), &E::timecodeOutString},
        {QStringLiteral("timecodeInNoFramesString"), &E::timecodeInNoFramesString},
        {QStringLiteral("clipHasBeenCompressedString"), &E::clipHasBeenCompressedString},
        {QStringLiteral("importOrderingString"), &E::importOrderingString},
        {QStringLiteral("isAnamorphicString"), &E::isAnamorphicString},
        {QStringLiteral("isAnamorphicShortString"), &E::isAnamorphicShortString},
    };
    return map;
}

} // namespace

const QStringList& RQVideoClipExporting::userReadableExportKeys()
{
    return csvTable().keys;
}
const QMap<QString, QString>& RQVideoClipExporting::userReadableExportKeyPathsByKey()
{
    return csvTable().keyPaths;
}
const QStringList& RQVideoClipExporting::userReadableBCLExportKeys()
{
    return bclTable().keys;
}
const QMap<QString, QString>& RQVideoClipExporting::userReadableBCLExportKeyPathsByKey()
{
    return bclTable().keyPaths;
}
const QStringList& RQVideoClipExporting::userReadableContactSheetKeys()
{
    return contactSheetTable().keys;
}
const QMap<QString, QString>& RQVideoClipExporting::userReadableContactSheetKeyPathsByKey()
{
    return contactSheetTable().keyPaths;
}

// Null and empty mean different things to the caller: a null string says that the key path is
// unknown, an empty one that the clip has no text for it. Test with isNull(), since isEmpty() is
// true for both.
QString RQVideoClipExporting::valueForKeyPath(const RQVideoClip& clip, const QString& keyPath)
{
    // Both getters() calls return the same static map, which is what makes comparing this iterator
    // with its cend() valid.
    const auto it = getters().constFind(keyPath);
    if (it == getters().cend())
        return {};
    const QString text = (*it)(clip);
    // A getter may itself return a null string, for instance for a name that was never set. It is
    // made empty but non-null here, so that it cannot be mistaken for an unknown key path.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Sorted by key path, as QMap returns its keys, so this is not the field order of any table.
QStringList RQVideoClipExporting::supportedKeyPaths()
{
    return getters().keys();
}

QString RQVideoClipExporting::dateRecordedString(const RQVideoClip& clip)
{
    return RQUserDisplayValues::longDateStringForDate(clip.dateRecorded());
}

QString RQVideoClipExporting::durationString(const RQVideoClip& clip)
{
    // Fractions of a second are dropped; durations beyond 32 bits do not occur on tape.
    return RQUserDisplayValues::shortFormatStringForDuration(
        RQUserDisplayValues::wholeSeconds(clip.durationInSeconds()));
}

QString RQVideoClipExporting::dateImportedString(const RQVideoClip& clip)
{
    return RQUserDisplayValues::shortDateStringForDate(clip.dateImported());
}

QString RQVideoClipExporting::dateCameFromDVFootageString(const RQVideoClip& clip)
{
    return yesNo(clip.dateCameFromDVFootage());
}

QString RQVideoClipExporting::originalDVSizeString(const RQVideoClip& clip)
{
    return RQUserDisplayValues::userReadableStringForSizeInBytes(clip.sizeInBytes());
}

// A clip without a compressed preview gets an empty text instead of a formatted size, so the field
// stays blank. originalDVSizeString has no such test and formats whatever size the clip holds.
QString RQVideoClipExporting::compressedSizeString(const RQVideoClip& clip)
{
    if (!RQClipFiles::hasClipBeenCompressed(clip))
        return QLatin1String("");
    return RQUserDisplayValues::userReadableStringForSizeInBytes(qint64(clip.compressedSizeInBytes()));
}

// The has test must come before timecodeIn() is dereferenced. "n/a" is a fixed text that is not
// translated, so it reads the same in every language.
QString RQVideoClipExporting::timecodeInString(const RQVideoClip& clip)
{
    return clip.hasTimecodeIn() ? clip.timecodeIn()->timecodeString() : QStringLiteral("n/a");
}

QString RQVideoClipExporting::timecodeOutString(const RQVideoClip& clip)
{
    return clip.hasTimecodeOut() ? clip.timecodeOut()->timecodeString() : QStringLiteral("n/a");
}

QString RQVideoClipExporting::timecodeInNoFramesString(const RQVideoClip& clip)
{
    return clip.hasTimecodeIn() ? clip.timecodeIn()->timecodeStringNoFrames() : QStringLiteral("n/a");
}

QString RQVideoClipExporting::clipHasBeenCompressedString(const RQVideoClip& clip)
{
    return yesNo(RQClipFiles::hasClipBeenCompressed(clip));
}

// Orderings start at 1; anything lower counts as not set. So 0 and -3 give an empty text, and 1
// gives "1".
QString RQVideoClipExporting::importOrderingString(const RQVideoClip& clip)
{
    return clip.importOrdering() < 1 ? QString(QLatin1String("")) : QString::number(clip.importOrdering());
}

QString RQVideoClipExporting::isAnamorphicString(const RQVideoClip& clip)
{
    return yesNo(clip.isAnamorphic());
}

// The letters are fixed, while isAnamorphicString translates its words.
QString RQVideoClipExporting::isAnamorphicShortString(const RQVideoClip& clip)
{
    return clip.isAnamorphic() ? QStringLiteral("Y") : QStringLiteral("N");
}
