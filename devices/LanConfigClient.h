#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct DeviceRecord;

// The program's side of the LAN configuration protocol: one exchange with one device over a
// sending socket bound to the device's local address, port 5003, and a receiving socket on port
// 5001. Each change opens the sockets, runs one exchange and closes them again. Calls block the
// calling thread for up to about three seconds.
class LanConfigClient final
{
public:
    using Clock = std::chrono::steady_clock;

    struct Options
    {
        // Set when the devices were found by a point search: the configuration packet then goes
        // to the device's current address instead of the broadcast address.
        bool pointSearch = false;
        std::string broadcastAddress = "255.255.255.255";
        std::uint16_t devicePort = 5000;
        std::uint16_t replyPort = 5001;
        std::uint16_t senderPort = 5003;
        int waitMs = 3000;
        int locateResendMs = 500;
        int pollMs = 50;
    };

    LanConfigClient();
    explicit LanConfigClient(Options options);
    ~LanConfigClient();
    LanConfigClient(const LanConfigClient&) = delete;
    LanConfigClient& operator=(const LanConfigClient&) = delete;

    // working: MAC and the values to set (and, for version 3, the password); device: the
    // record in the device map, whose extraAddress is bound and whose ip is the point-search
    // destination. 1 done, -3 no valid version-3 reply in time, -8 the first send failed,
    // -1 anything else.
    int UdpModifyNetworkV2(const DeviceRecord& working, const DeviceRecord& device);
    int UdpModifyNetworkV3(const DeviceRecord& working, const DeviceRecord& device);

    // 1, or -1 sending socket not created, -2 address reuse refused, -3 broadcast refused,
    // -4 bind to extraAddress:5003 failed, -5 receiving socket not created, -6 bind to
    // 0.0.0.0:5001 failed, -7 non-blocking mode refused. Failures leave no socket open.
    int OpenConfigSockets(const DeviceRecord& device);
    void CloseConfigSockets();
    int SendConfigV2(const DeviceRecord& working, const DeviceRecord& device);
    int SendConfigV3(const DeviceRecord& working, const DeviceRecord& device);

    // Locate requests sent by the last version-2 exchange.
    int LocateRequestsSent() const { return m_locateRequestsSent; }
    bool SocketsOpen() const { return m_sendSocket >= 0 || m_receiveSocket >= 0; }

private:
    bool SendTo(const std::uint8_t* data, std::size_t size, const std::string& address);
    bool SendConfigPacket(const std::uint8_t* data, std::size_t size, const DeviceRecord& device);
    // One waiting datagram of up to 1024 bytes: its size, or -1 when nothing waits.
    long ReceiveOne(std::uint8_t* buffer, std::size_t size);
    // The pause between two receives, cut short by a datagram and by the end of the exchange.
    void Pause(Clock::time_point start);

    Options m_options;
    int m_sendSocket = -1;
    int m_receiveSocket = -1;
    int m_locateRequestsSent = 0;
};
