#pragma once

#include <QString>

#include <memory>

namespace platform {
class UndoManager;
}

// What a clip needs from one keyword of the catalog's keyword store.
class RQClipKeyword {
public:
    virtual ~RQClipKeyword() = default;

    // The keyword's globally unique id; made on first request, then kept.
    virtual QString uniqueId() = 0;
    virtual QString name() const = 0;
    // Null for a top-level keyword.
    virtual std::shared_ptr<RQClipKeyword> parentKeyword() const = 0;
    // The clip hands its undo manager to the keywords it resolves.
    virtual void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager) = 0;
};
