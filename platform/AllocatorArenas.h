#pragma once

// How many arenas the C library's allocator keeps for the process's threads.
namespace platform {

// The arenas the program allows itself.
constexpr int kAllocatorArenas = 2;

// Limits the allocator to kAllocatorArenas arenas. Call it first thing at start, before any thread
// runs: the arenas made before it stay. The allocator gives a thread an arena of its own when the
// others are busy, up to eight per core, and keeps what was freed in an arena for that arena
// alone, so the device libraries' many short-lived threads leave memory behind in dozens of them
// over a day of batch jobs. With two, that memory is used again, and the jobs are no slower. False
// where the C library has no such setting (the limit then stays its own).
bool LimitAllocatorArenas();

} // namespace platform
