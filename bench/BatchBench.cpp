// Batch-page benchmark: the whole main window over a simulated fleet (1024 devices) on loopback.
// Reports, for the jobs that run on the user-interface thread (ports, password, reboot) over 256
// checked devices, the wall time per device and the user-interface thread's own CPU time per
// device (the device's round trips are waits, not CPU), and how long a password job over 20
// devices, four of them answering the user change 6 s late, holds that thread; for a firmware
// upgrade of 64 devices with a 4 MiB file, whether all finish, the time from the last device's
// finish to the end of the job, and the cost of one poll tick with 1024 devices in the tree; and
// Find and All on that tree.
//
//   batch_bench [rounds=21]
//
// It only runs inside a private network namespace and re-enters one through scripts/netns-run.

#include "AllocatorArenas.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "CDlgModifyPassword.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CKestrelDlg.h"
#include "FleetFile.h"
#include "Language.h"
#include "Simulator.h"
#include "UserMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidgetItem>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void CheckFirst(CDlgOperate* page, int count)
{
    QTreeWidgetItem* root = page->RootItem();
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setCheckState(0, i < count ? Qt::Checked : Qt::Unchecked);
}

struct Stats
{
    double median;
    double worst;
};

Stats Summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void ReportMs(const std::string& what, const Stats& stats, double goalMs)
{
    std::printf("%-40s median %8.3f ms  worst %8.3f ms\n", what.c_str(), stats.median, stats.worst);
    bench::Figure(what + " (median)", bench::Format("%.3f ms (worst %.3f ms)", stats.median, stats.worst),
                  goalMs > 0 ? bench::Format("<= %g ms", goalMs) : std::string(),
                  goalMs > 0 ? bench::Against(stats.median <= goalMs) : bench::Verdict::NoGoal);
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "batch_bench");
    // As the program's start-up does.
    platform::LimitAllocatorArenas();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    constexpr int kDevices = 1024;
    constexpr int kJobDevices = 256;
    constexpr int kUpgradeDevices = 64;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: batch_bench [rounds]\n");
        return 2;
    }
    const bench::ProgramRun run(argc, argv, "batch_bench");
    if (!run.Ready())
        return 1;

    kestrel::devsim::Simulator simulator(kestrel::devsim::FleetFile::generate(kDevices));
    std::string error;
    if (!simulator.start(error)) {
        std::fprintf(stderr, "batch_bench: %s\n", error.c_str());
        return 1;
    }
    CKestrelDlg window(run.ProgramFolder());
    if (!bench::ShowAfterSearch(window, "batch_bench"))
        return 1;
    CDlgOperate* page = window.Operate();
    const int inTree = page->RootItem()->childCount();
    std::printf("fleet: %d devices, %d in the batch tree\n", kDevices, inTree);

    QTimer answerer;
    bench::AnswerLoginPrompts(answerer);

    // The UI-thread jobs over 256 devices; the ports and password stay what they are so that the
    // fleet stays reachable.
    PortChangeRequest ports{80, 9600, 554};
    PasswordChangeRequest password{"zeduv", "zeduv", page->PasswordPanel()};
    const struct
    {
        const char* name;
        unsigned message;
        platform::WPARAM request;
    } jobs[] = {{"ports", WM_USER_MODIFY_PORT, reinterpret_cast<platform::WPARAM>(&ports)},
                {"password", WM_USER_MODIFY_PASSWORD, reinterpret_cast<platform::WPARAM>(&password)},
                {"reboot", WM_USER_REBOOT, 0}};
    for (const auto& job : jobs) {
        CheckFirst(page, kJobDevices);
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1);
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        platform::SendMessage(page, job.message, job.request);
        const double cpu = ThreadCpuMs() - cpuStart;
        const double wall = Ms(Clock::now() - start);
        int succeeded = 0;
        for (int i = 0; i < kJobDevices; ++i)
            succeeded += page->RootItem()->child(i)->text(0).endsWith(CLanguage::Text("tx.success")) ? 1 : 0;
        std::printf("%-8s %d of %d devices succeeded, wall %.1f ms, UI-thread CPU %.1f ms\n", job.name,
                    succeeded, kJobDevices, wall, cpu);
        bench::Figure(bench::Format("%s job: devices succeeded", job.name),
                      bench::Format("%d of %d", succeeded, kJobDevices),
                      bench::Format("%d of %d", kJobDevices, kJobDevices),
                      bench::Against(succeeded == kJobDevices));
        bench::Figure(bench::Format("%s job: wall time per device", job.name),
                      bench::Format("%.3f ms", wall / kJobDevices));
        bench::Figure(
            bench::Format("%s job: UI-thread CPU per device (login and device calls included)", job.name),
            bench::Format("%.3f ms", cpu / kJobDevices), "<= 1 ms", bench::Against(cpu / kJobDevices <= 1.0));
    }

    // A password job over 20 devices beyond those, four of which answer the user change 6 s late:
    // the job runs on the window's thread and holds it while it waits for each answer.
    {
        constexpr int kLateJobDevices = 20;
        constexpr int kLateEvery = 5;
        constexpr int kLateMs = 6000;
        QTreeWidgetItem* root = page->RootItem();
        std::vector<std::size_t> late;
        for (int i = 0; i < root->childCount(); ++i) {
            const bool inJob = i >= kJobDevices && i < kJobDevices + kLateJobDevices;
            root->child(i)->setCheckState(0, inJob ? Qt::Checked : Qt::Unchecked);
            if (inJob && (i - kJobDevices) % kLateEvery == 0) {
                const auto* record =
                    static_cast<const DeviceRecord*>(root->child(i)->data(0, Qt::UserRole).value<void*>());
                late.push_back(simulator.indexOfMac(record->mac).value());
            }
        }
        const auto setLate = [&](int ms) {
            for (const std::size_t index : late)
                simulator.modify(index, [ms](kestrel::devsim::DeviceState& device) {
                    device.faults.lateType = ms > 0 ? 0x0209 : 0;
                    device.faults.lateMs = ms;
                });
        };
        setLate(kLateMs);
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1);
        const auto start = Clock::now();
        platform::SendMessage(page, WM_USER_MODIFY_PASSWORD, reinterpret_cast<platform::WPARAM>(&password));
        const double held = Ms(Clock::now() - start);
        setLate(0);
        int succeeded = 0;
        for (int i = kJobDevices; i < kJobDevices + kLateJobDevices; ++i)
            succeeded += root->child(i)->text(0).endsWith(CLanguage::Text("tx.success")) ? 1 : 0;
        const int lateCount = static_cast<int>(late.size());
        std::printf(
            "password, %d devices, %d answering %d ms late: %d succeeded, window's thread held %.2f s\n",
            kLateJobDevices, lateCount, kLateMs, succeeded, held / 1e3);
        bench::Figure(bench::Format("password job, %d devices, %d answering 6 s late: devices succeeded",
                                    kLateJobDevices, lateCount),
                      bench::Format("%d of %d", succeeded, kLateJobDevices),
                      bench::Format("%d of %d", kLateJobDevices, kLateJobDevices),
                      bench::Against(succeeded == kLateJobDevices));
        bench::Figure(
            bench::Format("password job, %d devices, %d answering 6 s late: window's thread held",
                          kLateJobDevices, lateCount),
            bench::Format("%.2f s (the late answers alone %d s)", held / 1e3, lateCount * kLateMs / 1000));
    }

    // Firmware upgrade of 64 devices with a 4 MiB file, with the program's timers; the poll is
    // driven here once a second so that its cost can be measured.
    const QString firmware = run.FolderPath() + QStringLiteral("/firmware.upf");
    {
        std::ofstream out(firmware.toStdString(), std::ios::binary);
        out << std::string(4u << 20, '\x5A');
    }
    page->Timers().killTimer(CDlgOperate::kPollTimerId);
    std::vector<double> pollTimes;
    QTimer poller;
    poller.setInterval(1000);
    QObject::connect(&poller, &QTimer::timeout, [&] {
        const auto start = Clock::now();
        page->Timers().fire(CDlgOperate::kPollTimerId);
        pollTimes.push_back(Ms(Clock::now() - start));
    });
    constexpr int kUpgradeRounds = 3;
    std::vector<std::size_t> indexes(kUpgradeDevices);
    for (int i = 0; i < kUpgradeDevices; ++i) {
        const auto* record = static_cast<const DeviceRecord*>(
            page->RootItem()->child(i)->data(0, Qt::UserRole).value<void*>());
        indexes[static_cast<std::size_t>(i)] = simulator.indexOfMac(record->mac).value();
    }
    page->UpgradePanel()->PathEdit()->setText(firmware);
    std::vector<double> endDelays;
    int allFinished = 0;
    for (int round = 0; round < kUpgradeRounds; ++round) {
        std::vector<int> upgradesBefore(kUpgradeDevices);
        for (int i = 0; i < kUpgradeDevices; ++i)
            upgradesBefore[static_cast<std::size_t>(i)] =
                simulator.snapshot(indexes[static_cast<std::size_t>(i)]).upgradeCount;
        CheckFirst(page, kUpgradeDevices);
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        poller.start();
        const auto upgradeStart = Clock::now();
        page->UpgradePanel()->OnBnClickedUpgrade();
        // Watches the devices and the job from aside: when the last device finished, when the
        // job ended (its busy flag clears once the end box is closed).
        std::atomic<long long> lastFinishNs{0};
        std::atomic<long long> jobEndNs{0};
        std::atomic<int> finished{0};
        std::thread watcher([&] {
            for (;;) {
                int done = 0;
                for (int i = 0; i < kUpgradeDevices; ++i)
                    done += simulator.snapshot(indexes[static_cast<std::size_t>(i)]).upgradeCount >
                                    upgradesBefore[static_cast<std::size_t>(i)]
                                ? 1
                                : 0;
                const long long now = Clock::now().time_since_epoch().count();
                if (done == kUpgradeDevices && lastFinishNs == 0)
                    lastFinishNs = now;
                finished = done;
                if (!page->m_bUpgradeBusy) {
                    jobEndNs = now;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        while (page->m_bUpgradeBusy && Ms(Clock::now() - upgradeStart) < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watcher.join();
        poller.stop();
        std::printf("upgrade round %d: %d of %d finished, %d succeeded on the page, job %.2f s\n", round + 1,
                    finished.load(), kUpgradeDevices, page->m_nSucceeded,
                    Ms(Clock::now() - upgradeStart) / 1e3);
        if (finished == kUpgradeDevices && page->m_nSucceeded == kUpgradeDevices)
            ++allFinished;
        if (lastFinishNs != 0)
            endDelays.push_back(static_cast<double>(jobEndNs - lastFinishNs) / 1e6);
    }
    bench::Figure("upgrade of 64 devices (4 MiB): rounds in which all 64 finished",
                  bench::Format("%d of %d", allFinished, kUpgradeRounds),
                  bench::Format("%d of %d", kUpgradeRounds, kUpgradeRounds),
                  bench::Against(allFinished == kUpgradeRounds));
    if (!endDelays.empty())
        ReportMs("upgrade: last device's finish to the end box", Summarise(endDelays), 1100);
    if (!pollTimes.empty())
        ReportMs(bench::Format("poll tick, %d devices in the tree", inTree), Summarise(pollTimes), 5);

    // Find and All on the whole tree, in turn.
    std::vector<double> findTimes;
    std::vector<double> allTimes;
    page->FindEdit()->setText(QStringLiteral("127.1.1."));
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        page->OnBnClickedFind();
        findTimes.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        page->OnBnClickedAllShow();
        allTimes.push_back(Ms(Clock::now() - start));
    }
    ReportMs(bench::Format("Find on a %d-device tree", inTree), Summarise(findTimes), 16);
    ReportMs(bench::Format("All on a %d-device tree", inTree), Summarise(allTimes), 16);
    answerer.stop();
    return 0;
}
