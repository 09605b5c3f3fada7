#include "catalog/search/RQSearchCriteria.h"

#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/model/RQVideoClip.h"

namespace {

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimmedOfBlanksAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrTab(text[start]))
        ++start;
    while (end > start && isBlankOrTab(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

inline char16_t folded(char16_t c)
{
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

// Whether the case-folded needle occurs in the text, compared with its
// characters case-folded one by one (no copy of the text is made). An empty
// needle occurs nowhere.
bool occursIn(QStringView foldedNeedle, QStringView text)
{
    const qsizetype n = foldedNeedle.size();
    if (n == 0 || n > text.size())
        return false;
    const char16_t* needle = foldedNeedle.utf16();
    const char16_t* hay = text.utf16();
    const char16_t first = needle[0];
    // The raw forms of the first character, so the scan folds only candidates.
    const char16_t firstUpper = first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
    const qsizetype last = text.size() - n;
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t h = hay[i];
        if (h != first && h != firstUpper && (h < 128 || folded(h) != first))
            continue;
        qsizetype k = 1;
        while (k < n && folded(hay[i + k]) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

} // namespace

bool RQSearchCriteria::containsIgnoringCase(QStringView text, QStringView needle)
{
    QString foldedNeedle(needle.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < needle.size(); ++i)
        foldedNeedle[i] = QChar(folded(needle[i].unicode()));
    return occursIn(foldedNeedle, text);
}

void RQSearchCriteria::setSearchString(const QString& text)
{
    m_searchString = text;
    m_foldedSearch = text;
    for (QChar& c : m_foldedSearch)
        c = QChar(folded(c.unicode()));
    m_foldedWords.clear();
    m_byWords = false;
    if (text.contains(QLatin1Char(' '))) {
        bool emptyWord = false;
        for (const QStringView word : QStringView(m_foldedSearch).split(QLatin1Char(' '))) {
            emptyWord = emptyWord || word.isEmpty();
            if (!word.isEmpty())
                m_foldedWords.push_back(word.toString());
        }
        // The whole text occurring implies each of its words occurring, so
        // words alone decide, unless an empty word (found nowhere) makes the
        // whole text the only way to match a text field.
        m_byWords = !emptyWord;
    }
}

// A text field: the whole search text, or every one of its words.
bool RQSearchCriteria::matchesField(QStringView field) const
{
    if (!m_byWords)
        return occursIn(m_foldedSearch, field);
    for (const QString& word : m_foldedWords) {
        if (!occursIn(word, field))
            return false;
    }
    return true;
}

bool RQSearchCriteria::matchesString(const QString& text) const
{
    const QStringView field = trimmedOfBlanksAndTabs(text);
    if (field.isEmpty())
        return false;
    return matchesField(field);
}

// Keywords: the whole search text, or any one of its non-empty words, in
// any keyword's name (the whole text occurring implies its words occurring).
bool RQSearchCriteria::matchesKeywordNames(const QStringList& names) const
{
    for (const QString& name : names) {
        if (matchesKeywordName(name))
            return true;
    }
    return false;
}

bool RQSearchCriteria::matchesKeywordName(QStringView name) const
{
    if (m_foldedWords.empty())
        return occursIn(m_foldedSearch, name);
    for (const QString& word : m_foldedWords) {
        if (occursIn(word, name))
            return true;
    }
    return false;
}

bool RQSearchCriteria::matchesKeywords(const RQVideoClip& clip) const
{
    if (clip.keywordIds().isEmpty())
        return false;
    for (const auto& keyword : clip.keywords()) {
        if (matchesKeywordName(keyword->name()))
            return true;
    }
    return false;
}

bool RQSearchCriteria::videoClipMatches(const RQVideoClip& clip) const
{
    if (!m_searchKeys.isEmpty()) {
        if (m_searchKeys.contains(NameKey))
            return matchesString(clip.name());
        if (m_searchKeys.contains(DescriptionKey))
            return matchesString(clip.clipDescription());
        if (m_searchKeys.contains(KeywordsKey))
            return matchesKeywords(clip);
        return false;
    }
    return matchesString(clip.clipDescription()) || matchesString(clip.name()) ||
           matchesString(clip.dateRecordedStringForSearching()) || matchesKeywords(clip);
}

bool RQSearchCriteria::clipContainerMatches(const RQVideoClipContainer& container) const
{
    if (!m_searchKeys.isEmpty()) {
        if (m_searchKeys.contains(NameKey))
            return matchesString(container.name());
        if (m_searchKeys.contains(DescriptionKey))
            return matchesString(container.containerDescription());
        return false;
    }
    return matchesString(container.name()) || matchesString(container.containerDescription());
}

RQVideoClipList RQSearchCriteria::filterVideoClips(const RQVideoClipList& clips) const
{
    if (m_searchString.isEmpty())
        return clips;
    RQVideoClipList found;
    for (const auto& clip : clips) {
        if (videoClipMatches(*clip))
            found.push_back(clip);
    }
    return found;
}
