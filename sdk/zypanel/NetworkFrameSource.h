#pragma once

#include "ZYFrameSource.h"
#include "ZYPanel.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// Live video from the device of a zoxa address: on a thread of its own it logs in on the device's
// TCP session and asks for one frame after another (sdk/PROTOCOL.md, section 8), decodes each JPEG
// picture and hands it to the sink. It follows the login rules of every device library (section
// 9): its first login is the user's, who started the view; a lost link is made again after a pause
// that grows while the device stays away, with the program's login, which is never sent with
// credentials that a device refused; a refused login stops the view for good.
class NetworkFrameSource final : public ZYFrameSource
{
public:
    // Null for an address that is not a live-video one or names no stream of 1 to 3.
    static std::unique_ptr<NetworkFrameSource> Create(const CZYUrl& url);

    explicit NetworkFrameSource(CZYUrl url);
    ~NetworkFrameSource() override;

    bool Start(FrameSink sink) override;
    void Stop() override;
    int State() const override { return m_state.load(); }

    // Frames decoded and handed over since Start, and pictures that did not decode.
    int FramesDelivered() const { return m_delivered.load(); }
    int FramesBroken() const { return m_broken.load(); }
    // The device's number of the frame last handed over (-1 before the first).
    long long LastSequence() const { return m_sequence.load(); }

    static constexpr int kTimeoutMs = 5000;

private:
    // How one connection ended.
    enum class StreamEnd
    {
        Stopped,
        Refused,         // the credentials are refused: no other connection offers them
        Lost,            // it played, then the link was lost
        Unreachable,     // it did not play: nothing answered, the device was busy, or the link broke
        ConnectionLimit, // no connection made: the process keeps its last descriptors
    };

    void Run(FrameSink sink);
    StreamEnd Stream(const FrameSink& sink, bool usersLogin);
    bool SleepUnlessStopped(std::chrono::milliseconds pause);

    CZYUrl m_url;
    int m_channel = 1;
    int m_stream = 1;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_fdMutex;
    int m_fd = -1; // the live connection, shut down by Stop to wake the thread
    std::atomic<int> m_state{ZY_VIEW_IDLE};
    std::atomic<int> m_delivered{0};
    std::atomic<int> m_broken{0};
    std::atomic<long long> m_sequence{-1};
};
