// The allocator's arena limit: threads that allocate at the same time share the arenas the program
// allows itself, where without the limit each of them would soon have one of its own.
#include "AllocatorArenas.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arenas the allocator reports: one "<heap nr=" element each in its statistics.
int ArenaCount()
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&text, &size);
    if (stream == nullptr)
        return -1;
    const bool written = ::malloc_info(0, stream) == 0;
    std::fclose(stream);
    int count = 0;
    const std::string statistics(text != nullptr ? text : "");
    std::free(text);
    for (std::size_t at = statistics.find("<heap nr="); at != std::string::npos;
         at = statistics.find("<heap nr=", at + 1))
        ++count;
    return written ? count : -1;
}

TEST(AllocatorArenas, ThreadsThatAllocateAtOnceShareTheLimitedArenas)
{
    // Before any thread of the test starts, as the program does at start.
    if (!platform::LimitAllocatorArenas())
        GTEST_SKIP() << "the allocator in use takes no arena limit (a sanitizer's own)";
    constexpr int kThreads = 16;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ready] {
            ++ready;
            while (ready < kThreads) {
            }
            // Blocks of many sizes, held a while and freed, from every thread at once: the
            // contention that makes the allocator give a thread an arena of its own.
            std::vector<void*> blocks(64, nullptr);
            for (int round = 0; round < 20000; ++round) {
                void*& block = blocks[static_cast<std::size_t>(round) % blocks.size()];
                std::free(block);
                block = std::malloc(static_cast<std::size_t>(32 + (round * 37) % 4000));
            }
            for (void* block : blocks)
                std::free(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const int arenas = ArenaCount();
    ASSERT_GT(arenas, 0) << "the allocator's statistics could not be read";
    EXPECT_LE(arenas, platform::kAllocatorArenas);
}

} // namespace
