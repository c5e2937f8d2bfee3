#pragma once

#include <chrono>
#include <thread>

// Polls condition until it holds or limit has passed, and says whether it held. For state that
// another thread changes without telling anyone: the test goes on as soon as the state is there,
// so a loaded machine only makes it slower. The limit only keeps a broken test from hanging.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
