/*
 * Holds the one password store that callers share, owned by a function-local static.
 */
#include "panels/feedback/RQMailPasswordStore.h"

#include "panels/feedback/RQKeychainPasswordStore.h"

namespace {
std::unique_ptr<RQMailPasswordStore>& current()
{
    static std::unique_ptr<RQMailPasswordStore> store;
    return store;
}
} // namespace

RQMailPasswordStore& RQMailPasswordStore::shared()
{
    // Built on first use, and again after setShared(null); a store set earlier is kept.
    if (!current())
        current() = std::make_unique<RQKeychainPasswordStore>();
    return *current();
}

std::unique_ptr<RQMailPasswordStore>
RQMailPasswordStore::setShared(std::unique_ptr<RQMailPasswordStore> store)
{
    return std::exchange(current(), std::move(store));
}
