#include "catalog/RQSearchCriteria.h"

#include "catalog/RQClipKeyword.h"
#include "catalog/RQVideoClip.h"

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

// An empty needle occurs nowhere.
bool occursIn(QStringView needle, QStringView haystack)
{
    return !needle.isEmpty() && haystack.contains(needle, Qt::CaseInsensitive);
}

} // namespace

bool RQSearchCriteria::matchesString(const QString& text) const
{
    const QStringView field = trimmedOfBlanksAndTabs(text);
    if (field.isEmpty())
        return false;
    if (occursIn(m_searchString, field))
        return true;
    if (!m_searchString.contains(QLatin1Char(' ')))
        return false;
    for (const QStringView word : QStringView(m_searchString).split(QLatin1Char(' '))) {
        if (!occursIn(word, field))
            return false;
    }
    return true;
}

bool RQSearchCriteria::matchesKeywordNames(const QStringList& names) const
{
    for (const QString& name : names) {
        if (occursIn(m_searchString, name))
            return true;
    }
    if (!m_searchString.contains(QLatin1Char(' ')))
        return false;
    for (const QStringView word : QStringView(m_searchString).split(QLatin1Char(' '))) {
        for (const QString& name : names) {
            if (occursIn(word, name))
                return true;
        }
    }
    return false;
}

bool RQSearchCriteria::matchesKeywords(const RQVideoClip& clip) const
{
    if (clip.keywordIds().isEmpty())
        return false;
    QStringList names;
    for (const auto& keyword : clip.keywords())
        names.append(keyword->name());
    return matchesKeywordNames(names);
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
    return matchesString(clip.clipDescription()) || matchesString(clip.name())
           || matchesString(clip.dateRecordedStringForSearching()) || matchesKeywords(clip);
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
