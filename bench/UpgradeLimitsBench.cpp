// Descriptors of the program while the batch page upgrades 1024 simulated devices, as many as the
// device list holds, each with two connections while it upgrades: first with a desktop's soft limit
// of 1024, which the program raises to the hard limit at its start; then with the hard limit itself
// at 1024, where the devices take turns. For each, the devices that run the new firmware afterwards
// (read back by a search of its own) and the most descriptors open at once.
//
//   upgrade_limits_bench
//
// The simulator runs in a child process, so that its own sockets stay out of the count. Both run
// inside a private network namespace (re-entered through scripts/netns-run).

#include "../tests/support/OpenDescriptors.h"
#include "../tests/support/SearchedVersions.h"
#include "AllocatorArenas.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CKestrelDlg.h"
#include "wire/DescriptorCount.h"
#include "FleetProcess.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidgetItem>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDevices = 1024;
constexpr long kDesktopLimit = 1024;

bool SetLimits(long soft, long hard)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(soft);
    if (hard > 0)
        limit.rlim_max = static_cast<rlim_t>(hard);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

struct UpgradeResult
{
    int upgraded = 0;  // devices that report the new version afterwards
    int succeeded = 0; // devices the page counted as succeeded
    int peak = 0;      // most descriptors open at once
    double seconds = 0;
};

// Upgrades every device of the batch tree to version and reads the versions back.
UpgradeResult UpgradeAll(CDlgOperate* page, const QString& folder, const char* version)
{
    const QString firmware = folder + QStringLiteral("/fw-%1.upf").arg(QLatin1String(version));
    {
        std::ofstream out(firmware.toStdString(), std::ios::binary);
        out << "KESTREL-FW " << version << "\n" << std::string(16 << 10, '\x5A');
    }
    QTreeWidgetItem* root = page->RootItem();
    std::vector<std::string> macs;
    for (int i = 0; i < root->childCount(); ++i) {
        root->child(i)->setCheckState(0, Qt::Checked);
        macs.push_back(
            static_cast<const DeviceRecord*>(root->child(i)->data(0, Qt::UserRole).value<void*>())->mac);
    }
    page->UpgradePanel()->PathEdit()->setText(firmware);
    CDlgTip::clearShownMessages();
    CDlgTip::setNextAnswer(1); // confirmation
    CDlgTip::setNextAnswer(1); // end box
    DescriptorPeak peak(std::chrono::milliseconds(2));
    peak.Start();
    const auto start = Clock::now();
    page->UpgradePanel()->OnBnClickedUpgrade();
    while (page->m_bUpgradeBusy && Clock::now() - start < std::chrono::minutes(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    UpgradeResult result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.peak = peak.Stop().open;
    result.succeeded = page->m_bUpgradeBusy ? -1 : page->m_nSucceeded;
    result.upgraded = DevicesAtVersion(macs, version, 3000);
    return result;
}

void Report(const char* setting, const UpgradeResult& result, long limit)
{
    std::printf("%s: %d of %d upgraded, %d succeeded on the page, peak %d descriptors (limit %ld), %.1f s\n",
                setting, result.upgraded, kDevices, result.succeeded, result.peak, limit, result.seconds);
    bench::Figure(bench::Format("upgrade of %d devices, %s: devices upgraded", kDevices, setting),
                  bench::Format("%d of %d", result.upgraded, kDevices),
                  bench::Format("%d of %d", kDevices, kDevices), bench::Against(result.upgraded == kDevices));
    bench::Figure(bench::Format("upgrade of %d devices, %s: descriptors at peak", kDevices, setting),
                  bench::Format("%d (soft limit %ld)", result.peak, limit), "below the soft limit",
                  bench::Against(result.peak < limit));
    bench::Figure(bench::Format("upgrade of %d devices, %s: job time", kDevices, setting),
                  bench::Format("%.1f s", result.seconds));
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "upgrade_limits_bench");
    // As the program's start-up does.
    platform::LimitAllocatorArenas();
    auto devices = kestrel::devsim::FleetFile::generate(kDevices, "127.64.0.1");
    // Installations long enough that every device holds its connections at the same time, as real
    // ones do: their installations take minutes.
    for (auto& device : devices)
        device.upgradeMs = 10000;
    int keepAlive = -1;
    const pid_t fleet = bench::StartFleetProcess(std::move(devices), keepAlive);
    if (fleet == 0) {
        std::fprintf(stderr, "upgrade_limits_bench: the simulated fleet did not start\n");
        return 1;
    }
    // A desktop starts the program with a soft limit of 1024; the program's start-up raises it.
    if (!SetLimits(kDesktopLimit, 0)) {
        std::fprintf(stderr, "upgrade_limits_bench: cannot set the soft limit\n");
        return 1;
    }
    const long raised = kestrel::wire::DescriptorCount::raiseSoftLimit();
    std::printf("soft limit %ld, raised at start-up to %ld\n", kDesktopLimit, raised);

    const bench::ProgramRun run(argc, argv, "upgrade_limits_bench");
    if (!run.Ready())
        return 1;
    CKestrelDlg window(run.ProgramFolder());
    if (!bench::ShowAfterSearch(window, "upgrade_limits_bench"))
        return 1;
    CDlgOperate* page = window.Operate();
    std::printf("fleet: %d devices, %d in the batch tree\n", kDevices, page->RootItem()->childCount());
    QTimer answerer;
    bench::AnswerLoginPrompts(answerer);

    const UpgradeResult desktop = UpgradeAll(page, run.FolderPath(), "V7.0.0");
    Report(bench::Format("soft limit %ld raised at start-up", kDesktopLimit).c_str(), desktop, raised);

    // A hard limit of 1024 that nothing raises: the devices take turns.
    int exitCode = 0;
    if (SetLimits(kDesktopLimit, kDesktopLimit)) {
        const UpgradeResult queued = UpgradeAll(page, run.FolderPath(), "V8.0.0");
        Report(bench::Format("hard limit %ld", kDesktopLimit).c_str(), queued, kDesktopLimit);
    } else {
        std::fprintf(stderr, "upgrade_limits_bench: cannot lower the hard limit\n");
        exitCode = 1;
    }
    answerer.stop();
    ::close(keepAlive);
    int status = 0;
    ::waitpid(fleet, &status, 0);
    return exitCode;
}
