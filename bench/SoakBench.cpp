// A working day of the batch page, run by hand: the whole main window over 260 simulated cameras
// with a descriptor limit of 1024, in cycles of a ports job over all of them, a firmware upgrade
// of all of them, an encoding Save on three cameras and, every other cycle (the first, the third,
// ...), Restore Defaults over all of them, while another client reboots one camera every 79 s.
// Prints the resident memory (VmRSS) after every cycle and, at the end, a table of it at the
// start, after the first cycle and at the end, and the slope over the last ten cycles.
//
//   soak_bench [--cycles N] [--minutes M]
//
// Without arguments it runs 3 cycles (bash scripts/bench.sh soak). --cycles stops after N cycles,
// --minutes once M minutes have passed at the end of a cycle; with both, whichever comes first. A
// day's soak: build-release/bench/soak_bench --minutes 45 (it re-enters a private network namespace
// through scripts/netns-run itself).
//
// The simulator and the other client run in child processes, so that only the program's own
// memory is measured. The allocator's arenas are limited as the program's start-up limits them.

#include "../tests/support/OpenDescriptors.h"
#include "AllocatorArenas.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "CDlgCodecSetting.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CKestrelDlg.h"
#include "FleetProcess.h"
#include "Language.h"
#include "Scoutlink.h"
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
#include <cstring>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 260;
constexpr long kDescriptorLimit = 1024;
constexpr int kEncodingCameras = 3;
constexpr int kOtherClientPeriodMs = 79000;
constexpr int kDefaultCycles = 3;
// A job that has not ended by then hangs; the soak stops.
constexpr auto kJobLimit = std::chrono::minutes(10);

// The fleet's addresses: 127.62.0.0/16.
constexpr int kFleetNet = 62;

std::string CameraIp(int index)
{
    return bench::CameraIp(kFleetNet, index);
}

// Another installer's tool in a child process: every 79 s it logs in to the next camera, reboots it
// and logs out, until the parent closes keepAlive. The child's pid, 0 when it did not start. Call it
// before the benchmark starts any thread.
pid_t StartOtherClient(int& keepAlive)
{
    int alive[2];
    if (::pipe(alive) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(alive[1]);
        for (int next = 0;; next = (next + 1) % kCameras) {
            pollfd wait{alive[0], POLLIN, 0};
            // Readable means the parent closed its end: the soak is over.
            if (::poll(&wait, 1, kOtherClientPeriodMs) != 0)
                break;
            char output[64] = {};
            int error = 0;
            const int handle =
                SDK_Login(CameraIp(next).c_str(), 9600, "admin", "zeduv", output, &error, 0, 0, 0, 0);
            if (handle != 0) {
                SDK_Reboot(handle);
                SDK_Logout(handle);
            }
        }
        _exit(0);
    }
    ::close(alive[0]);
    keepAlive = alive[1];
    return child > 0 ? child : 0;
}

double MiB(long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

constexpr std::size_t kSlopeCycles = 10;

// Least-squares slope over the last kSlopeCycles cycles' figures, in KiB per cycle.
double SlopeKbPerCycle(const std::vector<long>& kb)
{
    const std::size_t count = std::min(kb.size(), kSlopeCycles);
    if (count < 2)
        return 0;
    const std::size_t first = kb.size() - count;
    double meanX = 0;
    double meanY = 0;
    for (std::size_t i = 0; i < count; ++i) {
        meanX += static_cast<double>(i);
        meanY += static_cast<double>(kb[first + i]);
    }
    meanX /= static_cast<double>(count);
    meanY /= static_cast<double>(count);
    double numerator = 0;
    double denominator = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double dx = static_cast<double>(i) - meanX;
        numerator += dx * (static_cast<double>(kb[first + i]) - meanY);
        denominator += dx * dx;
    }
    return numerator / denominator;
}

bool ParseArguments(int argc, char** argv, int& cycles, double& minutes)
{
    cycles = 0;
    minutes = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--cycles") == 0 && hasValue)
            cycles = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--minutes") == 0 && hasValue)
            minutes = std::atof(argv[++i]);
        else
            return false;
    }
    if (cycles == 0 && minutes <= 0)
        cycles = kDefaultCycles;
    return cycles >= 0 && minutes >= 0;
}

// The devices whose item shows the success status.
int Succeeded(CDlgOperate* page)
{
    const QString success = CLanguage::Text("tx.success");
    QTreeWidgetItem* root = page->RootItem();
    int count = 0;
    for (int i = 0; i < root->childCount(); ++i)
        count += root->child(i)->text(0).endsWith(success) ? 1 : 0;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    int cycleLimit = 0;
    double minuteLimit = 0;
    if (!ParseArguments(argc, argv, cycleLimit, minuteLimit)) {
        std::fprintf(stderr, "usage: soak_bench [--cycles N] [--minutes M]\n");
        return 2;
    }
    EnterPrivateNetwork(argc, argv, "soak_bench");
    // As the program's start-up does.
    platform::LimitAllocatorArenas();
    int fleetAlive = -1;
    const pid_t fleet = bench::StartFleetProcess(bench::CameraFleet(kCameras, kFleetNet, 1500), fleetAlive);
    if (fleet == 0) {
        std::fprintf(stderr, "soak_bench: the simulated fleet did not start\n");
        return 1;
    }
    int clientAlive = -1;
    const pid_t otherClient = StartOtherClient(clientAlive);
    rlimit limit{static_cast<rlim_t>(kDescriptorLimit), static_cast<rlim_t>(kDescriptorLimit)};
    if (otherClient == 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::fprintf(stderr, "soak_bench: the other client did not start or the limit was not set\n");
        return 1;
    }

    const bench::ProgramRun run(argc, argv, "soak_bench");
    if (!run.Ready())
        return 1;
    CKestrelDlg window(run.ProgramFolder());
    if (!bench::ShowAfterSearch(window, "soak_bench"))
        return 1;
    CDlgOperate* page = window.Operate();
    QTreeWidgetItem* root = page->RootItem();
    std::printf("fleet: %d cameras, %d in the batch tree; descriptor limit %ld; cycles %d, minutes %.1f "
                "(0: no limit)\n",
                kCameras, root->childCount(), kDescriptorLimit, cycleLimit, minuteLimit);
    QTimer answerer;
    bench::AnswerLoginPrompts(answerer);

    const QString firmware = run.FolderPath() + QStringLiteral("/firmware.upf");
    {
        std::ofstream out(firmware.toStdString(), std::ios::binary);
        out << "KESTREL-FW V7.0.0\n" << std::string(64 << 10, '\x5A');
    }
    page->UpgradePanel()->PathEdit()->setText(firmware);
    std::vector<CZYUrl> encodingUrls;
    for (int i = 0; i < kEncodingCameras; ++i)
        encodingUrls.emplace_back("zoxa://admin:zeduv@" + CameraIp(i) + ":9600/");

    // Runs a job over every camera and waits for its end; answers is how many boxes it shows.
    bool hung = false;
    const auto job = [&](const std::function<void()>& start, const std::atomic<bool>& busy, int answers) {
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setCheckState(0, Qt::Checked);
        CDlgTip::clearNextAnswers();
        CDlgTip::clearShownMessages();
        for (int i = 0; i < answers; ++i)
            CDlgTip::setNextAnswer(1);
        const auto started = Clock::now();
        start();
        while (busy && Clock::now() - started < kJobLimit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        hung = hung || busy;
        return Succeeded(page);
    };

    const auto soakStart = Clock::now();
    const auto minutesSoFar = [&] {
        return std::chrono::duration<double>(Clock::now() - soakStart).count() / 60;
    };
    const long start = bench::ResidentKiB();
    // After each cycle.
    std::vector<long> resident;
    std::printf("start: VmRSS %.1f MiB\n", MiB(start));
    std::fflush(stdout);
    for (int cycle = 1; !hung; ++cycle) {
        PortChangeRequest ports;
        ports.httpPort = 80;
        ports.tcpPort = 9600;
        ports.rtspPort = 554;
        const int portsDone = job(
            [&] {
                platform::SendMessage(page, WM_USER_MODIFY_PORT, reinterpret_cast<platform::WPARAM>(&ports),
                                      0);
            },
            page->m_bPortBusy, 1);
        // Confirmation and end box.
        const int upgraded =
            job([&] { page->UpgradePanel()->OnBnClickedUpgrade(); }, page->m_bUpgradeBusy, 2);
        int encoded = 0;
        {
            CDlgCodecSetting dialog(nullptr, &encodingUrls);
            dialog.OnInitDialog();
            dialog.OnBnClickedSave();
            encoded = dialog.SuccessCount();
        }
        int defaults = -1;
        if (cycle % 2 == 1)
            defaults = job([&] { platform::SendMessage(page, WM_USER_FACTORY_DEFAULT, 0, 0); },
                           page->m_bDefaultBusy, 1);
        QCoreApplication::processEvents();
        resident.push_back(bench::ResidentKiB());
        const OpenDescriptors open = CountOpenDescriptors();
        std::printf(
            "cycle %3d  %6.1f min  VmRSS %7.1f MiB  ports %d, upgraded %d, encoding %d of %d, defaults %s;"
            " %d descriptors open\n",
            cycle, minutesSoFar(), MiB(resident.back()), portsDone, upgraded, encoded, kEncodingCameras,
            defaults < 0 ? "-" : std::to_string(defaults).c_str(), open.open);
        std::fflush(stdout);
        if ((cycleLimit > 0 && cycle >= cycleLimit) || (minuteLimit > 0 && minutesSoFar() >= minuteLimit))
            break;
    }
    answerer.stop();
    const int cycles = static_cast<int>(resident.size());
    const double slope = SlopeKbPerCycle(resident);
    const double minutes = minutesSoFar();
    const long afterFirst = resident.empty() ? start : resident.front();
    const long end = resident.empty() ? start : resident.back();
    const double cyclesPerHour = minutes > 0 ? cycles * 60.0 / minutes : 0;
    std::printf("\nresident memory (VmRSS) over %d cycles, %.1f min\n", cycles, minutes);
    std::printf("  start                          %8.1f MiB\n", MiB(start));
    std::printf("  after the first cycle          %8.1f MiB\n", MiB(afterFirst));
    std::printf("  end                            %8.1f MiB\n", MiB(end));
    std::printf("  slope, last %2zu cycles          %+8.1f KiB per cycle (%+.1f MiB per hour)\n",
                std::min(resident.size(), kSlopeCycles), slope, slope * cyclesPerHour / 1024);
    bench::Figure("resident memory at the start", bench::Format("%.1f MiB", MiB(start)));
    bench::Figure("resident memory after the first cycle", bench::Format("%.1f MiB", MiB(afterFirst)));
    bench::Figure(bench::Format("resident memory after %d cycles, %.1f min", cycles, minutes),
                  bench::Format("%.1f MiB", MiB(end)));
    bench::Figure(
        bench::Format("resident memory, slope over the last %zu cycles",
                      std::min(resident.size(), kSlopeCycles)),
        bench::Format("%+.1f KiB per cycle (%+.1f MiB per hour)", slope, slope * cyclesPerHour / 1024));

    ::close(clientAlive);
    ::close(fleetAlive);
    int status = 0;
    ::waitpid(otherClient, &status, 0);
    ::waitpid(fleet, &status, 0);
    if (hung)
        std::fprintf(stderr, "soak_bench: a job did not end within %d minutes\n",
                     static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(kJobLimit).count()));
    return hung ? 1 : 0;
}
