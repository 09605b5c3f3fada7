#pragma once

#include "catalog/keywords/RQKeyword.h"
#include "catalog/search/RQBaseCondition.h"

class RQKeywordHandler;

// Tests whether a clip carries a keyword or one of its descendants (contains)
// or neither (does not contain). The keyword is stored by its globally unique
// id and looked up in the catalog's keyword handler, which the smart group (or
// the editor) gives the condition.
//
// A condition without an id stands for the first root keyword, the editor's
// first choice. A condition whose keyword has been deleted keeps standing for
// that keyword: it still finds clips that carry the id, describes the keyword
// as deleted and is copied unchanged, so opening the editor does not turn it
// into another keyword. Keyed archive: "keyword-condition-keyword-id" (the
// handler is not archived).
class RQKeywordCondition : public RQBaseCondition {
public:
    RQKeywordCondition(); // contains

    void setKeywordHandler(const std::shared_ptr<RQKeywordHandler>& handler) { m_keywordHandler = handler; }
    std::shared_ptr<RQKeywordHandler> keywordHandler() const { return m_keywordHandler; }
    QString keywordId() const { return m_keywordId; }
    // Null when the stored keyword is gone, or when there is none to stand for.
    RQKeyword::Ptr keyword() const;
    void setKeyword(const RQKeyword::Ptr& keyword);

    // The last entry of the table when none is set yet.
    QVariantMap conditionInfo() override;
    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override;
    QVariantList conditionValues() const override;
    void setConditionValue(const QVariant& value, int index) override; // keywords only
    int entryType() const override { return ChoiceEntry; }
    // Every keyword depth first, titled with two blanks per ancestor.
    QVariantList possibleValues() const override;

    QString archiveClassName() const override { return QStringLiteral("RQKeywordCondition"); }

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
    void copyValueTo(RQBaseCondition& copy) const override;
    void encodeValueWithCoder(platform::KeyedArchiver& coder) const override;
    void initValueWithCoder(platform::KeyedUnarchiver& coder) override;
    void initValueWithLegacyReader(platform::TypedStreamReader& reader) override;

private:
    QString m_keywordId;
    std::shared_ptr<RQKeywordHandler> m_keywordHandler;
};
