#pragma once

#include "Simulator.h"
#include "ZYCore.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

// A simulated camera (device 0) and recorder (device 1) on loopback, started in-process; the
// ZY libraries reach them over their real TCP session.
class SimulatorFixture : public ::testing::Test
{
protected:
    static constexpr const char* kCameraIp = "127.20.0.1";
    static constexpr const char* kRecorderIp = "127.20.0.2";
    static constexpr int kPort = 9600;
    static constexpr const char* kPassword = "p@ss:w/rd@";

    void SetUp() override;
    void TearDown() override;

    // Extra fleet lines for both devices, and handlers to add before the start.
    virtual std::string ExtraFleet() const { return {}; }
    virtual void BeforeStart(kestrel::devsim::Simulator& simulator) { (void)simulator; }

    static std::string Url(const std::string& ip, const std::string& password = kPassword,
                           const std::string& path = {});
    // Opens a session with the device at ip; fails the test when it does not open.
    ZYHANDLE Open(const std::string& ip);
    // The device's state now, with its configuration objects as it serves them.
    kestrel::devsim::DeviceState Device(std::size_t index) const;
    // The connections this process holds open to the device at ip, on kPort.
    static int Connections(const std::string& ip);
    // Reads the device information over the session: a call that needs the device.
    static int ReadInfo(ZYHANDLE session);

    std::unique_ptr<kestrel::devsim::Simulator> m_simulator;
};
