#pragma once

#include <QString>

#include <memory>
#include <vector>

class RQClipKeywordSource;
class RQVideoSource;

// What a tape needs from the catalog that holds it (the master catalog
// implements it). A tape keeps only a weak link to its catalog.
class RQTapeCatalog {
public:
    virtual ~RQTapeCatalog() = default;

    // The next clip number of the catalog's counter; empty when none can be had.
    virtual QString nextVideoClipUniqueId() = 0;
    // The catalog folder: the parent of every tape folder.
    virtual QString catalogLocation() const = 0;
    // Every tape of the catalog (stored and on removable volumes), so that a
    // file is judged unused only when no clip of any tape refers to it.
    virtual std::vector<std::shared_ptr<RQVideoSource>> allTapes() const = 0;

    // The quit-time deletion list: adding a listed path keeps one entry.
    virtual void addToFilesToRemoveWhenQuitting(const QString& path) = 0;
    virtual void removeFromFilesToRemoveWhenQuitting(const QString& path) = 0;

    // Deletes the tape for good (its folder goes to the trash).
    virtual void removeVideoSource(const std::shared_ptr<RQVideoSource>& tape) = 0;
    // The catalog's keyword store; null when there is none.
    virtual std::shared_ptr<RQClipKeywordSource> keywordSource() = 0;
};
