#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "catalog/search/RQClipSearchMatching.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the user searches for: a text and, optionally, the one field to search
// ("name", "description" or "keywords"; none stands for all fields). Every
// clip container filters the clips it shows by it.
//
// A text field matches when the search text occurs in it (letter case
// ignored, the field trimmed of blanks and tabs), or, for a search text with
// blanks, when every blank-separated word occurs in it. Keywords match when
// the text occurs in a keyword's name, or when any one of its words does.
// Empty words (two blanks in a row, a blank at either end) occur nowhere, and
// neither does an empty search text.
class RQSearchCriteria : public RQClipSearchMatching {
public:
    static inline const QString NameKey = QStringLiteral("name");
    static inline const QString DescriptionKey = QStringLiteral("description");
    static inline const QString KeywordsKey = QStringLiteral("keywords");

    QString searchString() const { return m_searchString; }
    void setSearchString(const QString& text);
    QStringList searchKeys() const { return m_searchKeys; }
    void setSearchKeys(const QStringList& keys) { m_searchKeys = keys; }

    bool videoClipMatches(const RQVideoClip& clip) const override;
    bool clipContainerMatches(const RQVideoClipContainer& container) const override;
    // The list itself without a search text, else the matching clips in order.
    RQVideoClipList filterVideoClips(const RQVideoClipList& clips) const;

    bool matchesString(const QString& text) const;
    // Whether `needle` occurs in `text`, letter case ignored (an empty needle
    // occurs nowhere); faster than the general search for short field texts.
    static bool containsIgnoringCase(QStringView text, QStringView needle);
    bool matchesKeywordNames(const QStringList& names) const;

private:
    bool matchesKeywords(const RQVideoClip& clip) const;
    bool matchesField(QStringView field) const; // a trimmed field
    bool matchesKeywordName(QStringView name) const;

    QString m_searchString;
    QStringList m_searchKeys;
    // The search text and its words case-folded once; fields are folded
    // character by character while they are searched.
    QString m_foldedSearch;
    std::vector<QString> m_foldedWords;
    bool m_byWords = false;
};
