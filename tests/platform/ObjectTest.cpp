#include "platform/Object.h"

#include <gtest/gtest.h>

namespace {
struct Thing : platform::Object {};
} // namespace

TEST(Object, SharedFromThisGivesTheOwningPointer)
{
    auto thing = std::make_shared<Thing>();
    EXPECT_EQ(thing->shared_from_this(), thing);
}
