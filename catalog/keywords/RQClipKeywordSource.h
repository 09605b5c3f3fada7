#pragma once

#include <QString>

#include <memory>
#include <vector>

class RQClipKeyword;

// What a clip needs from the keyword store of its tape's catalog.
class RQClipKeywordSource {
public:
    virtual ~RQClipKeywordSource() = default;

    // Null when no keyword has the id (or the name).
    virtual std::shared_ptr<RQClipKeyword> keywordForUniqueId(const QString& uniqueId) = 0;
    virtual std::shared_ptr<RQClipKeyword> keywordForName(const QString& name) = 0;
    // Every keyword, parents before their children, in the store's display order.
    virtual std::vector<std::shared_ptr<RQClipKeyword>> allKeywordsFlattened() = 0;
};
