#pragma once

#include "Scoutlink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::scoutlink {

class LoginSession;

// Sends one firmware image over a login session on its own thread, then follows the
// device's installation, reporting through the caller's callback.
class UpgradeJob final : public std::enable_shared_from_this<UpgradeJob>
{
public:
    UpgradeJob(std::shared_ptr<LoginSession> session, int loginHandle, std::vector<std::uint8_t> image,
               SDK_UpgradeProgressCallback callback, void* context);
    ~UpgradeJob();
    UpgradeJob(const UpgradeJob&) = delete;
    UpgradeJob& operator=(const UpgradeJob&) = delete;

    void setHandle(int handle) { m_handle = handle; }
    bool start();
    // Stops the thread; called from the callback itself it only asks it to stop.
    void stop();

    static constexpr int kPollIntervalMs = 200;
    static constexpr int kCallTimeoutMs = 10000;

private:
    void run();
    void report(int total, int done);
    bool waitStop(int ms);

    std::shared_ptr<LoginSession> m_session;
    int m_loginHandle;
    int m_handle = 0;
    std::vector<std::uint8_t> m_image;
    SDK_UpgradeProgressCallback m_callback;
    void* m_context;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_started = false;
};

} // namespace kestrel::scoutlink
