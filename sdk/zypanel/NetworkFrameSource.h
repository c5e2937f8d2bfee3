#pragma once

#include "ZYFrameSource.h"

#include <atomic>
#include <mutex>
#include <thread>

// Live video from the device of a zoxa address: on a thread of its own it logs in on the device's
// TCP session and asks for one frame after another (sdk/PROTOCOL.md, section 8), decodes each JPEG
// picture and hands it to the sink. A lost link is made again after a short pause; a login the
// device refused is not tried again, since every wrong password counts against the user.
class NetworkFrameSource final : public ZYFrameSource
{
public:
    // Null for an address that is not a live-video one or names no stream of 1 to 3.
    static std::unique_ptr<NetworkFrameSource> Create(const CZYUrl& url);

    explicit NetworkFrameSource(CZYUrl url);
    ~NetworkFrameSource() override;

    bool Start(FrameSink sink) override;
    void Stop() override;

    // Frames decoded and handed over since Start, and pictures that did not decode.
    int FramesDelivered() const { return m_delivered.load(); }
    int FramesBroken() const { return m_broken.load(); }
    // The device's number of the frame last handed over (-1 before the first).
    long long LastSequence() const { return m_sequence.load(); }

    static constexpr int kTimeoutMs = 5000;
    static constexpr int kRetryMs = 1000;

private:
    void Run(FrameSink sink);
    // One connection: log in, then stream until the link breaks or Stop. false when the device
    // refused the user name or password, which another connection would only offer again.
    bool Stream(const FrameSink& sink);
    bool SleepUnlessStopped(int ms);

    CZYUrl m_url;
    int m_channel = 1;
    int m_stream = 1;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_fdMutex;
    int m_fd = -1; // the live connection, shut down by Stop to wake the thread
    std::atomic<int> m_delivered{0};
    std::atomic<int> m_broken{0};
    std::atomic<long long> m_sequence{-1};
};
