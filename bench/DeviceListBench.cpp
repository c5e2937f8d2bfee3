// Device-list benchmark: the whole main window over a simulated fleet (1024 devices by default)
// on loopback. Reports how many devices one search lists, the time from the search's end to a
// painted full list, the times of fill, sort by IP, sort by MAC and FIND over the rows, and the
// resident memory with every device listed.
//
//   devicelist_bench [devices=1024] [rounds=21]
//
// It only runs inside a private network namespace and re-enters one through scripts/netns-run.

#include "BenchProgram.h"
#include "BenchSupport.h"
#include "CDlgDevInfo.h"
#include "CKestrelDlg.h"
#include "CMyColorListCtrlEx.h"
#include "FleetFile.h"
#include "Simulator.h"
#include "UserMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Stats
{
    double median;
    double worst;
};

Stats Measure(int rounds, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// goalMs 0: the figure has no goal.
void Report(const std::string& what, const Stats& stats, double goalMs)
{
    std::printf("%-34s median %7.2f ms  worst %7.2f ms%s\n", what.c_str(), stats.median, stats.worst,
                goalMs > 0 ? (stats.median <= goalMs ? "  (goal met)" : "  (goal MISSED)") : "");
    bench::Figure(what + " (median)", bench::Format("%.2f ms (worst %.2f ms)", stats.median, stats.worst),
                  goalMs > 0 ? bench::Format("<= %.0f ms", goalMs) : std::string(),
                  goalMs > 0 ? bench::Against(stats.median <= goalMs) : bench::Verdict::NoGoal);
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "devicelist_bench");
    const int devices = argc > 1 ? std::atoi(argv[1]) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
    if (devices <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: devicelist_bench [devices] [rounds]\n");
        return 2;
    }
    const bench::ProgramRun run(argc, argv, "devicelist_bench");
    if (!run.Ready())
        return 1;

    kestrel::devsim::Simulator simulator(
        kestrel::devsim::FleetFile::generate(static_cast<std::size_t>(devices)));
    std::string error;
    if (!simulator.start(error)) {
        std::fprintf(stderr, "devicelist_bench: %s\n", error.c_str());
        return 1;
    }
    const long rssBefore = bench::ResidentKiB();

    CKestrelDlg window(run.ProgramFolder());
    if (!bench::ShowAfterSearch(window, "devicelist_bench"))
        return 1;
    CDlgDevInfo* panel = window.DevInfo();
    CMyColorListCtrlEx* list = panel->DeviceList();
    std::printf("fleet: %d devices, %d rounds per figure\n", devices, rounds);
    const int listed = list->topLevelItemCount();
    std::printf("devices listed after one search: %d of %d (goal %d of %d)\n", listed, devices, devices,
                devices);
    bench::Figure("devices listed after one search", bench::Format("%d of %d", listed, devices),
                  bench::Format("%d of %d", devices, devices), bench::Against(listed == devices));

    // The search's end as the panel sees it: the end notification, then a paint of the list.
    Report("search end to painted full list",
           Measure(rounds,
                   [&] {
                       platform::SendMessage(panel, WM_USER_SEARCH_END, 0, 0);
                       list->viewport()->repaint();
                   }),
           0);
    Report(bench::Format("fill %d rows", devices),
           Measure(rounds, [&] { panel->FillDeviceList(list, window.Devices()); }), 16);
    Report("sort by IP", Measure(rounds, [&] { panel->OnLvnColumnclickList(1); }), 16);
    Report("sort by MAC", Measure(rounds, [&] { panel->OnLvnColumnclickList(2); }), 16);
    auto* findEdit = panel->findChild<QLineEdit*>(QStringLiteral("findEdit"));
    findEdit->setText(QStringLiteral("127.1.1."));
    Report("FIND \"127.1.1.\"", Measure(rounds, [&] { panel->OnBnClickedFind(); }), 16);
    std::printf("FIND kept %d rows\n", list->topLevelItemCount());
    findEdit->setText(QStringLiteral("no such text"));
    Report("FIND with no match", Measure(rounds, [&] { panel->OnBnClickedFind(); }), 16);
    panel->OnBnClickedAll();
    list->viewport()->repaint();
    QCoreApplication::processEvents();
    Report("paint of the list viewport", Measure(rounds, [&] { list->viewport()->repaint(); }), 0);
    const long rssListed = bench::ResidentKiB();
    std::printf("resident memory with %d devices listed: %ld KiB (%ld KiB before the window)\n",
                list->topLevelItemCount(), rssListed, rssBefore);
    bench::Figure(bench::Format("resident memory with %d devices listed", list->topLevelItemCount()),
                  bench::Format("%ld KiB (%ld KiB before the window)", rssListed, rssBefore));
    simulator.stop();
    return 0;
}
