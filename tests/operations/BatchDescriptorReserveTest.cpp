// A batch job over more devices than the process has descriptors for: every device connection
// passes the descriptor reserve, so the job ends with each device either changed or named as past
// the connection limit, and the program keeps the descriptors its window needs.
#include "CDlgTip.h"
#include "ChildFleetBatchFixture.h"
#include "Language.h"
#include "OpenDescriptors.h"
#include "wire/DescriptorReserve.h"

#include <QTimer>

namespace {

using BatchDescriptorReserve = ChildFleetBatchFixture;

// As in a container or a locked-down session.
constexpr long kTightLimit = 256;

TEST_F(BatchDescriptorReserve, APasswordJobOverMoreDevicesThanDescriptorsEndsAndKeepsTheReserve)
{
    constexpr int kDevices = 300;
    ChildFleet fleet;
    const std::vector<std::string> macs = OpenAndCheckAll(fleet, kDevices, "127.63.0.1", 500);
    ASSERT_EQ(macs.size(), static_cast<std::size_t>(kDevices));

    int changed = 0;
    int pastTheLimit = 0;
    {
        const ScopedSoftDescriptorLimit tight(kTightLimit);
        ASSERT_TRUE(tight.IsSet());
        ChangePasswordOnPanel("zeduv", "Nw-pass9x");
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 120000));
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        // The job keeps each device's login, as it should, yet the reserve stays free.
        EXPECT_LE(CountOpenDescriptors().open, kTightLimit - kestrel::wire::DescriptorReserve::kReserve);
        // The window still answers.
        bool answered = false;
        QTimer::singleShot(0, [&answered] { answered = true; });
        EXPECT_TRUE(WaitUntil([&answered] { return answered; }, 1000));
        changed = ItemsWithStatus(macs, "tx.success");
        pastTheLimit = ItemsWithStatus(macs, "info.Connection_limit");
    }
    EXPECT_EQ(changed + pastTheLimit, kDevices) << "every device is either changed or past the limit";
    EXPECT_GT(changed, 0);
    EXPECT_GT(pastTheLimit, 0) << "the limit was never met: the test proves nothing";
    EXPECT_EQ(ItemsWithStatus(macs, "info.Login_fail"), 0) << "right credentials read as a failed login";

    // Each device holds the password its row says.
    for (const std::string& mac : macs) {
        const DeviceRecord& record = RecordOf(ItemOf(mac));
        const bool itemChanged = ItemText(mac).endsWith(CLanguage::Text("tx.success"));
        EXPECT_TRUE(CanLogIn(record.ip.c_str(), record.tcpPort, itemChanged ? "Nw-pass9x" : "zeduv")) << record.ip;
    }
}

} // namespace
