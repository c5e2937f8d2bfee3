#include "FakeDevice.h"
#include "ZYCore.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kKey[] = "61619090242473735858030347471212";

struct Observer final : public CZYObject
{
    std::mutex mutex;
    std::vector<std::pair<int, int>> reports; // progress, status
};

int Record(CZYObject* observer, ZYHANDLE, int progress, int status)
{
    auto* self = static_cast<Observer*>(observer);
    std::lock_guard lock(self->mutex);
    self->reports.emplace_back(progress, status);
    return 0;
}

class UpgradeSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = MakeFakeDevice();
        ZYSetDeviceTransportFactory(FakeDevice::Factory(m_device));
        m_firmware = ::testing::TempDir() + "zy_firmware_" + std::to_string(::getpid()) + ".upf";
        std::ofstream out(m_firmware, std::ios::binary);
        for (int i = 0; i < 200000; ++i)
            out.put(static_cast<char>(i * 7));
    }
    void TearDown() override
    {
        ZYSetDeviceTransportFactory({});
        std::remove(m_firmware.c_str());
    }

    std::string Url() const { return CZYUrl::Compose("admin", "p@ss:w/rd@", "127.0.0.9", 34567, ""); }

    int WaitForEnd(ZYHANDLE session)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = ZYUpgradeGetStatus(session);
        while ((status == ZY_UPGRADE_TRANSFERRING || status == ZY_UPGRADE_APPLYING) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            status = ZYUpgradeGetStatus(session);
        }
        return status;
    }

    std::shared_ptr<FakeDeviceState> m_device;
    std::string m_firmware;
};

TEST_F(UpgradeSessionTest, SendsTheFileAndFinishes)
{
    ZYHANDLE session = 0;
    ASSERT_EQ(ZYUpgradeOpen(&session, Url().c_str(), kKey, kKey, kKey), ZY_OK);
    ASSERT_NE(session, 0);
    EXPECT_EQ(ZYUpgradeGetStatus(session), ZY_UPGRADE_IDLE);
    Observer observer;
    ASSERT_EQ(ZYUpgradeStart(session, m_firmware.c_str()), ZY_OK);
    ASSERT_EQ(ZYUpgradeAttach(session, &observer, Record), ZY_OK);
    EXPECT_EQ(WaitForEnd(session), ZY_UPGRADE_FINISHED);
    EXPECT_EQ(ZYUpgradeGetProgress(session), 100);
    {
        std::lock_guard lock(m_device->mutex);
        ASSERT_EQ(m_device->firmware.size(), 200000u);
        EXPECT_EQ(m_device->firmware[199999], static_cast<std::uint8_t>(199999 * 7));
        EXPECT_TRUE(m_device->upgradeEnded);
    }
    {
        std::lock_guard lock(observer.mutex);
        ASSERT_FALSE(observer.reports.empty());
        EXPECT_EQ(observer.reports.back(), std::make_pair(100, static_cast<int>(ZY_UPGRADE_FINISHED)));
        for (std::size_t i = 1; i < observer.reports.size(); ++i)
            EXPECT_GE(observer.reports[i].first, observer.reports[i - 1].first) << "progress never goes back";
    }
    EXPECT_EQ(ZYUpgradeStart(session, m_firmware.c_str()), ZY_ERR_STATE) << "one start per session";
    EXPECT_EQ(ZYUpgradeClose(session), ZY_OK);
    EXPECT_EQ(ZYUpgradeGetStatus(session), ZY_UPGRADE_FAILED) << "a closed handle is unknown";
    EXPECT_EQ(ZYUpgradeGetProgress(session), 0);
}

TEST_F(UpgradeSessionTest, DeviceFailureEndsFailed)
{
    m_device->upgradeFails = true;
    ZYHANDLE session = 0;
    ASSERT_EQ(ZYUpgradeOpen(&session, Url().c_str(), kKey, kKey, kKey), ZY_OK);
    ASSERT_EQ(ZYUpgradeStart(session, m_firmware.c_str()), ZY_OK);
    EXPECT_EQ(WaitForEnd(session), ZY_UPGRADE_FAILED);
    ZYUpgradeClose(session);
}

TEST_F(UpgradeSessionTest, StartFailures)
{
    ZYHANDLE session = 0;
    ASSERT_EQ(ZYUpgradeOpen(&session, Url().c_str(), kKey, kKey, kKey), ZY_OK);
    EXPECT_EQ(ZYUpgradeStart(session, "/nonexistent/firmware.upf"), ZY_ERR_FILE);
    EXPECT_EQ(ZYUpgradeStart(session, ::testing::TempDir().c_str()), ZY_ERR_FILE) << "a folder";
    EXPECT_EQ(ZYUpgradeStart(session, nullptr), ZY_ERR_INVALID_PARAM);
    EXPECT_EQ(ZYUpgradeStop(session), ZY_OK);
    EXPECT_EQ(ZYUpgradeGetStatus(session), ZY_UPGRADE_FAILED);
    ZYUpgradeClose(session);

    // A wrong key is refused by the device at the start.
    ASSERT_EQ(ZYUpgradeOpen(&session, Url().c_str(), "0", kKey, kKey), ZY_OK);
    EXPECT_EQ(ZYUpgradeStart(session, m_firmware.c_str()), ZY_ERR_DEVICE);
    ZYUpgradeClose(session);
}

TEST_F(UpgradeSessionTest, OpenFailuresLeaveNoSession)
{
    ZYHANDLE session = 5;
    EXPECT_EQ(ZYUpgradeOpen(&session, "zoxa://admin:wrong@127.0.0.9:34567/", kKey, kKey, kKey), ZY_ERR_LOGIN);
    EXPECT_EQ(session, 0);
    EXPECT_EQ(ZYUpgradeOpen(&session, "not a url", kKey, kKey, kKey), ZY_ERR_INVALID_URL);
    EXPECT_EQ(ZYUpgradeOpen(&session, nullptr, kKey, kKey, kKey), ZY_ERR_INVALID_URL);
    EXPECT_EQ(ZYUpgradeOpen(nullptr, Url().c_str(), kKey, kKey, kKey), ZY_ERR_INVALID_PARAM);
    // The caller closes even after a failed open.
    EXPECT_EQ(ZYUpgradeClose(0), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYUpgradeStop(0), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYUpgradeAttach(0, nullptr, nullptr), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYUpgradeGetStatus(0), ZY_UPGRADE_FAILED);
}

TEST_F(UpgradeSessionTest, CloseDuringTransferStopsIt)
{
    std::string big = m_firmware + ".big";
    {
        std::ofstream out(big, std::ios::binary);
        std::vector<char> block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ZYHANDLE session = 0;
    ASSERT_EQ(ZYUpgradeOpen(&session, Url().c_str(), kKey, kKey, kKey), ZY_OK);
    ASSERT_EQ(ZYUpgradeStart(session, big.c_str()), ZY_OK);
    EXPECT_EQ(ZYUpgradeStop(session), ZY_OK);
    EXPECT_EQ(ZYUpgradeGetStatus(session), ZY_UPGRADE_FAILED);
    EXPECT_LE(ZYUpgradeGetProgress(session), 50);
    EXPECT_EQ(ZYUpgradeClose(session), ZY_OK);
    std::remove(big.c_str());
}

} // namespace

namespace {

std::atomic<int> g_closedFromCallback{0};

int CloseWhenDone(CZYObject*, ZYHANDLE session, int, int status)
{
    if (status == ZY_UPGRADE_FINISHED && ZYUpgradeClose(session) == ZY_OK)
        ++g_closedFromCallback;
    return 0;
}

TEST_F(UpgradeSessionTest, ObserverMayCloseFromItsCallback)
{
    g_closedFromCallback = 0;
    ZYHANDLE session = 0;
    ASSERT_EQ(ZYUpgradeOpen(&session, Url().c_str(), kKey, kKey, kKey), ZY_OK);
    ASSERT_EQ(ZYUpgradeAttach(session, nullptr, CloseWhenDone), ZY_OK);
    ASSERT_EQ(ZYUpgradeStart(session, m_firmware.c_str()), ZY_OK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_closedFromCallback == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_closedFromCallback, 1);
    EXPECT_EQ(ZYUpgradeGetStatus(session), ZY_UPGRADE_FAILED) << "the handle is gone";
}

} // namespace
