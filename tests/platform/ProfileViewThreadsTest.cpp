#include "ProfileFile.h"
#include "TempFolder.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Threads reading one view (and the reading kept for every reader of a settled file) at once:
// each lookup extends the shared index of sections, which must neither race nor lose a section.
TEST(ProfileViewThreadsTest, ThreadsShareOneReading)
{
    TempFolder folder;
    const std::string ini = folder.file("Config.ini");
    constexpr int kSections = 200;
    {
        std::ofstream out(ini, std::ios::binary);
        for (int i = 0; i < kSections; ++i)
            out << "[S" << i << "]\nk=" << i << "\n";
    }
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), past, 0), 0);

    const ProfileView view(ini);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the sections in an order of its own, one from the end.
            for (int n = 0; n < kSections; ++n) {
                const int i = t % 2 ? kSections - 1 - n : (n * 7 + t) % kSections;
                const std::string section = "S" + std::to_string(i);
                if (view.ReadInt(section, "k", -1) != i || ReadProfileInt(ini, section, "k", -1) != i)
                    ++wrong;
                if (view.ReadString("MISSING", "k", "d") != "d")
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
