#include "platform/Assert.h"

#include <gtest/gtest.h>

TEST(Assert, FailureThrowsWithTextAndSourceFile)
{
    const int* pointer = nullptr;
    try {
        RQ_PARAMETER_ASSERT(pointer != nullptr);
        FAIL() << "no exception";
    } catch (const platform::AssertionFailure& failure) {
        EXPECT_EQ(failure.text(), "Invalid parameter not satisfying: pointer != nullptr");
        EXPECT_EQ(failure.file(), "AssertTest.cpp");
        EXPECT_NE(std::string(failure.what()).find("AssertTest.cpp"), std::string::npos);
    }
    EXPECT_NO_THROW(RQ_ASSERT(true, "never"));
}
