/*
 * Checks that raising the soft open-descriptor limit lifts it to the hard limit without changing
 * the hard limit, and that a second raise changes nothing. It also checks that the free count is
 * the soft limit minus the process's open descriptors, and that it follows descriptors as they
 * open and close.
 */
#include "wire/DescriptorCount.h"

#include "OpenDescriptors.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using kestrel::wire::DescriptorCount;

rlimit CurrentLimit()
{
    rlimit limit{};
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    return limit;
}

TEST(DescriptorLimit, TheRaiseLiftsALowSoftLimitToTheHardLimit)
{
    const rlimit before = CurrentLimit();
    // A finite hard limit of 256 or less leaves the raise from 256 nothing to show, so the test is
    // skipped.
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max <= 256)
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    const ScopedSoftDescriptorLimit low(256);
    ASSERT_TRUE(low.IsSet());
    ASSERT_EQ(DescriptorCount::softLimit(), 256);
    const long raised = DescriptorCount::raiseSoftLimit();
    const rlimit after = CurrentLimit();
    EXPECT_EQ(after.rlim_max, before.rlim_max) << "the hard limit stays";
    EXPECT_GT(raised, 256);
    EXPECT_EQ(static_cast<long>(after.rlim_cur), raised);
    // An unlimited hard limit has no value to match, so then the raise only has to exceed 256.
    if (before.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(after.rlim_cur, before.rlim_max);
    }
    // Raised once, a second raise changes nothing.
    EXPECT_EQ(DescriptorCount::raiseSoftLimit(), raised);
}

TEST(DescriptorLimit, TheFreeCountFollowsTheProcesssDescriptors)
{
    const long before = DescriptorCount::instance().free();
    EXPECT_EQ(before, DescriptorCount::softLimit() - CountOpenDescriptors().open);
    std::vector<int> copies;
    // Each dup of stderr opens one new descriptor, so five copies lower the free count by exactly
    // five.
    for (int i = 0; i < 5; ++i)
        copies.push_back(::dup(STDERR_FILENO));
    EXPECT_EQ(DescriptorCount::instance().free(), before - 5);
    for (const int fd : copies)
        ::close(fd);
    EXPECT_EQ(DescriptorCount::instance().free(), before);
}

} // namespace
