#pragma once

#include "DeviceTransport.h"
#include "ZYCore.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// One firmware upgrade: sends a file to a device on a thread of its own and follows the device
// while it writes the firmware. Always held by a shared pointer; the thread holds one too.
class UpgradeSession final : public std::enable_shared_from_this<UpgradeSession>
{
public:
    static constexpr std::uint64_t kMaxFirmwareSize = 512ull << 20;
    static constexpr int kStatusPollMs = 200;

    UpgradeSession(std::unique_ptr<DeviceTransport> transport, std::array<std::string, 3> keys,
                   int timeoutMs);
    ~UpgradeSession();
    UpgradeSession(const UpgradeSession&) = delete;
    UpgradeSession& operator=(const UpgradeSession&) = delete;

    // The number the observer's callback is told.
    void SetHandle(ZYHANDLE handle) { m_handle = handle; }
    int Start(const char* firmwarePath);
    int Attach(CZYObject* observer, ZYUpgradeCallback callback);
    void Stop();

    int Progress() const { return m_progress.load(); }
    int Status() const { return m_status.load(); }

private:
    void Run();
    bool SendFile();
    bool FollowDevice();
    bool Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                 std::vector<std::uint8_t>& answer);
    void Report(int progress, int status);
    // Waits up to ms; false when the session was stopped meanwhile.
    bool Sleep(int ms);

    std::atomic<ZYHANDLE> m_handle{0};
    const std::array<std::string, 3> m_keys;
    const int m_timeoutMs;
    std::unique_ptr<DeviceTransport> m_transport;
    std::ifstream m_file;
    std::uint32_t m_fileSize = 0;

    std::atomic<int> m_progress{0};
    std::atomic<int> m_status{ZY_UPGRADE_IDLE};

    std::mutex m_mutex; // guards the observer, the stop flag and the start
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_started = false;
    CZYObject* m_observer = nullptr;
    ZYUpgradeCallback m_callback = nullptr;
    std::thread m_thread;
};
