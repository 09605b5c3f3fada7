/*
 * Gives each exported tape field a localized name, a key path and a text. A caller takes a name
 * from the ordered list, gets its key path from the map and passes that to valueForKeyPath, which
 * runs the matching getter on the tape. The table and the getter map are separate statics, each
 * built on first use, and only the spelling of the key paths ties them together.
 */
#include "catalog/display/RQVideoSourceExporting.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "platform/Localization.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// keys holds the field order, which keyPaths loses because QMap sorts by key.
struct Table {
    QStringList keys;
    QMap<QString, QString> keyPaths;
};

const Table& table()
{
    // The lambda runs once, at the first call, and the translations it gets then are kept for the
    // rest of the process.
    static const Table built = [] {
        const std::vector<std::pair<const char*, const char*>> fields{
            {"Tape name", "name"},
            {"All clips imported", "allClipsImportedString"},
            {"Tape description", "sourceDescription"},
            {"# of clips", "numberOfClipsString"},
            {"Tape type", "tapeType"},
            {"Total length of all clips", "totalLengthOfAllClipsString"},
            {"Number of compressed clips", "numberOfCompressedClipsString"},
            {"Number clips with DV", "numberOfOriginalClipsString"},
        };
        Table result;
        for (const auto& [name, keyPath] : fields) {
            const QString localized = platform::tr(name);
            result.keys.append(localized);
            // Two names with the same translation would share one map entry, the later key path
            // replacing the earlier, while keys still listed both.
            result.keyPaths.insert(localized, QString::fromLatin1(keyPath));
        }
        return result;
    }();
    return built;
}

using Getter = std::function<QString(RQVideoSource&)>;

// Covers every key path of the table, and also the first and last clip dates, which have no table
// row but can be asked for by key path. The getters take the tape as non-const, so valueForKeyPath
// needs a modifiable tape even to read a text.
const QMap<QString, Getter>& getters()
{
    using E = RQVideoSourceExporting;
    static const QMap<QString, Getter> map{
        {QStringLiteral("name"), [](RQVideoSource& t) { return t.name(); }},
        {QStringLiteral("sourceDescription"), [](RQVideoSource& t) { return t.sourceDescription(); }},
        {QStringLiteral("numberOfClipsString"), [](RQVideoSource& t) { return t.numberOfClipsString(); }},
        {QStringLiteral("totalLengthOfAllClipsString"),
         [](RQVideoSource& t) { return t.totalLengthOfAllClipsString(); }},
        {QStringLiteral("numberOfCompressedClipsString"),
         [](RQVideoSource& t) { return t.numberOfCompressedClipsString(); }},
        {QStringLiteral("numberOfOriginalClipsString"),
         [](RQVideoSource& t) { return t.numberOfOriginalClipsString(); }},
        {QStringLiteral("tapeType"),
         [](RQVideoSource& t) {
             // Only an RQVideoTape has a stored tape type. For another kind of RQVideoSource the
             // cast gives null and the field is empty.
             const auto* tape = dynamic_cast<const RQVideoTape*>(&t);
             return tape ? tape->internalTapeType() : QString(QLatin1String(""));
         }},
        {QStringLiteral("allClipsImportedString"),
         [](RQVideoSource& t) { return E::allClipsImportedString(t); }},
        {QStringLiteral("firstClipDateRecordedString"),
         [](RQVideoSource& t) { return E::firstClipDateRecordedString(t); }},
        {QStringLiteral("lastClipDateRecordedString"),
         [](RQVideoSource& t) { return E::lastClipDateRecordedString(t); }},
    };
    return map;
}

} // namespace

const QStringList& RQVideoSourceExporting::userReadableExportKeys()
{
    return table().keys;
}

const QMap<QString, QString>& RQVideoSourceExporting::userReadableExportKeyPathsByKey()
{
    return table().keyPaths;
}

// Returns a null string only for an unknown key path. A caller that has to tell this from a field
// without text must use isNull(), not isEmpty().
QString RQVideoSourceExporting::valueForKeyPath(RQVideoSource& tape, const QString& keyPath)
{
    const auto it = getters().constFind(keyPath);
    if (it == getters().cend())
        return {};
    const QString text = (*it)(tape);
    // Replaces a null text from a getter with an empty one, which keeps null free to mean an
    // unknown key path.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// In the sorted order of the map, not in the order of the export fields.
QStringList RQVideoSourceExporting::supportedKeyPaths()
{
    return getters().keys();
}

QString RQVideoSourceExporting::allClipsImportedString(const RQVideoSource& tape)
{
    return tape.allClipsImported() ? platform::tr("Yes") : platform::tr("No");
}

QString RQVideoSourceExporting::firstClipDateRecordedString(const RQVideoSource& tape)
{
    return RQUserDisplayValues::longDateStringForDate(tape.firstClipDateRecorded());
}

QString RQVideoSourceExporting::lastClipDateRecordedString(const RQVideoSource& tape)
{
    return RQUserDisplayValues::longDateStringForDate(tape.lastClipDateRecorded());
}
