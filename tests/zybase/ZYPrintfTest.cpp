/*
 * Checks that ZYFormat builds a std::string the way printf would, including an empty result and a
 * 5000-character argument. It also checks that ZYPrintf writes to standard error only while
 * KESTREL_ZY_DEBUG is set.
 */
#include "ZYPrintf.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ZYPrintf, FormatsLikePrintf)
{
    EXPECT_EQ(ZYFormat("============>progress:%d", 37), "============>progress:37");
    EXPECT_EQ(ZYFormat("%s-%03d", "x", 7), "x-007");
    EXPECT_EQ(ZYFormat("%s", ""), "");
    const std::string big(5000, 'q');
    EXPECT_EQ(ZYFormat("%s!", big.c_str()), big + "!");
}

TEST(ZYPrintf, WritesToStandardErrorOnlyWhenAsked)
{
    ::unsetenv("KESTREL_ZY_DEBUG");
    ::testing::internal::CaptureStderr();
    ZYPrintf("============>status:%d", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::setenv("KESTREL_ZY_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    ZYPrintf("============>status:%d", 2);
    // With the variable set, the formatted text reaches standard error followed by a newline.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "============>status:2\n");
    ::unsetenv("KESTREL_ZY_DEBUG");
}

} // namespace
