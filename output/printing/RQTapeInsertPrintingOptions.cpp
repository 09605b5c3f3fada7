/*
 * Holds the insert's choices in memory and converts them to and from the dictionary that is saved.
 * Setters compare before they store, so only a real change reaches didChange(), while reading and
 * defaults write the fields directly and report nothing themselves. Sizes and panel counts are
 * clamped both on reading and on setting, so the two paths keep the same limits.
 */
#include "output/printing/RQTapeInsertPrintingOptions.h"

#include <algorithm>

namespace {
// These strings are the names in the saved dictionary, shared by reading and writing. Renaming one
// cuts off the values already saved under it.
const QString timecodeKey = QStringLiteral("includeTimecode");
const QString durationKey = QStringLiteral("includeDuration");
const QString descriptionKey = QStringLiteral("includeClipDescription");
const QString keywordsKey = QStringLiteral("includeKeywords");
const QString summaryKey = QStringLiteral("includeClipGroupSummary");
const QString sizeKey = QStringLiteral("tapeSize");
const QString pagesKey = QStringLiteral("numberOfPages");
} // namespace

std::shared_ptr<RQTapeInsertPrintingOptions> RQTapeInsertPrintingOptions::create()
{
    // std::make_shared cannot reach the private constructor, hence the plain new. Loading waits
    // for the finished object, since overrides are not reached from a base constructor.
    std::shared_ptr<RQTapeInsertPrintingOptions> options(new RQTapeInsertPrintingOptions);
    options->load();
    return options;
}

void RQTapeInsertPrintingOptions::useDefaultOptionValues()
{
    m_includeTimecode = false;
    m_includeDuration = true;
    m_includeClipDescription = false;
    m_includeKeywords = false;
    m_includeClipGroupSummary = false;
    m_tapeSize = 0;
    m_numberOfPages = 3;
}

void RQTapeInsertPrintingOptions::readFromDictionary(const QVariantMap& dictionary)
{
    m_includeTimecode = boolValue(dictionary, timecodeKey);
    m_includeDuration = boolValue(dictionary, durationKey);
    m_includeClipDescription = boolValue(dictionary, descriptionKey);
    m_includeKeywords = boolValue(dictionary, keywordsKey);
    m_includeClipGroupSummary = boolValue(dictionary, summaryKey);
    // An unknown size draws as the larger insert; pages outside 1..4 would
    // draw nothing or lay out without end.
    m_tapeSize = clampedInteger(dictionary, sizeKey, 0, maximumTapeInsertSize);
    // A saved 0 becomes 1 and a saved 9 becomes 4.
    m_numberOfPages = clampedInteger(dictionary, pagesKey, 1, 4);
}

void RQTapeInsertPrintingOptions::writeToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(timecodeKey, m_includeTimecode);
    dictionary.insert(durationKey, m_includeDuration);
    dictionary.insert(descriptionKey, m_includeClipDescription);
    dictionary.insert(keywordsKey, m_includeKeywords);
    dictionary.insert(summaryKey, m_includeClipGroupSummary);
    dictionary.insert(sizeKey, m_tapeSize);
    dictionary.insert(pagesKey, m_numberOfPages);
}

void RQTapeInsertPrintingOptions::setFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    didChange();
}

void RQTapeInsertPrintingOptions::setIncludeTimecode(bool include)
{
    setFlag(m_includeTimecode, include);
}

void RQTapeInsertPrintingOptions::setIncludeDuration(bool include)
{
    setFlag(m_includeDuration, include);
}

void RQTapeInsertPrintingOptions::setIncludeClipDescription(bool include)
{
    setFlag(m_includeClipDescription, include);
}

void RQTapeInsertPrintingOptions::setIncludeKeywords(bool include)
{
    setFlag(m_includeKeywords, include);
}

void RQTapeInsertPrintingOptions::setIncludeClipGroupSummary(bool include)
{
    setFlag(m_includeClipGroupSummary, include);
}

void RQTapeInsertPrintingOptions::setNumberOfPages(int pages)
{
    // Clamped before the comparison, so asking for 9 when 4 is set counts as no change.
    pages = std::clamp(pages, 1, 4);
    if (pages == m_numberOfPages)
        return;
    m_numberOfPages = pages;
    didChange();
}

void RQTapeInsertPrintingOptions::setTapeInsertSize(int size)
{
    size = std::clamp(size, 0, maximumTapeInsertSize);
    if (size == m_tapeSize)
        return;
    m_tapeSize = size;
    // Replaces any panel count the user chose before. This call reports only if the count differs:
    // going from size 0 with 3 panels to size 1 leaves 3, so the didChange() below is what
    // announces the new size.
    setNumberOfPages(size == 0 ? 4 : 3);
    didChange();
}
