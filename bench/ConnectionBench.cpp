// Open descriptors of the program while it works on 256 simulated cameras: ten encoding Saves over
// all of them, the dialog closed, then three firmware upgrades and three factory-defaults jobs of the
// batch page over all of them. Each figure is set against the count before the first device call;
// while a window or job uses the devices the count may grow by at most one connection per device,
// and once it is closed or ended it returns to the count before.
//
//   connection_bench
//
// The simulator runs in a child process, so that its own sockets stay out of the count. Both run
// inside a private network namespace (re-entered through scripts/netns-run).

#include "../tests/support/OpenDescriptors.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "CDlgCodecSetting.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CKestrelDlg.h"
#include "FleetProcess.h"
#include "UserMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidgetItem>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 256;

// The fleet's addresses: 127.61.0.0/16.
constexpr int kFleetNet = 61;

std::string CameraIp(int index)
{
    return bench::CameraIp(kFleetNet, index);
}

// Waits, with the event loop running, until no more sockets are open than before or limit has
// passed.
OpenDescriptors Settled(const OpenDescriptors& before, double limitSeconds, double& waited)
{
    const auto start = Clock::now();
    OpenDescriptors now = CountOpenDescriptors();
    while (now.sockets > before.sockets &&
           std::chrono::duration<double>(Clock::now() - start).count() < limitSeconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        now = CountOpenDescriptors();
    }
    waited = std::chrono::duration<double>(Clock::now() - start).count();
    return now;
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "connection_bench");
    int keepAlive = -1;
    const pid_t fleet = bench::StartFleetProcess(bench::CameraFleet(kCameras, kFleetNet, 300), keepAlive);
    if (fleet == 0) {
        std::fprintf(stderr, "connection_bench: the simulated fleet did not start\n");
        return 1;
    }
    const bench::ProgramRun run(argc, argv, "connection_bench");
    if (!run.Ready())
        return 1;

    CKestrelDlg window(run.ProgramFolder());
    if (!bench::ShowAfterSearch(window, "connection_bench"))
        return 1;
    CDlgOperate* page = window.Operate();
    std::printf("fleet: %d cameras, %d in the batch tree\n", kCameras, page->RootItem()->childCount());
    QTimer answerer;
    bench::AnswerLoginPrompts(answerer);
    DescriptorPeak sampler;
    const OpenDescriptors before = CountOpenDescriptors();
    std::printf("open descriptors before: %d, of them sockets %d\n", before.open, before.sockets);
    // The goal counts sockets: the toolkit's own descriptors (event notifiers of its threads) come
    // and go by themselves.
    const auto figure = [&](const std::string& name, const OpenDescriptors& count, int allowed,
                            const std::string& goal) {
        const std::string result = bench::Format("%d descriptors, %+d over %d before; sockets %+d",
                                                 count.open, count.open - before.open, before.open,
                                                 count.sockets - before.sockets);
        std::printf("%-62s %s\n", name.c_str(), result.c_str());
        bench::Figure(name, result, goal, bench::Against(count.sockets - before.sockets <= allowed));
    };

    // Ten Saves of the encoding dialog over every camera, each in a dialog of its own as the
    // device list opens it; the last one stays open for the count.
    std::vector<CZYUrl> urls;
    for (int i = 0; i < kCameras; ++i)
        urls.emplace_back("zoxa://admin:zeduv@" + CameraIp(i) + ":9600/");
    int saved = 0;
    {
        std::unique_ptr<CDlgCodecSetting> dialog;
        sampler.Start();
        for (int i = 0; i < 10; ++i) {
            dialog = std::make_unique<CDlgCodecSetting>(nullptr, &urls);
            dialog->OnInitDialog();
            dialog->OnBnClickedSave();
            saved += dialog->SuccessCount();
        }
        const OpenDescriptors most = sampler.Stop();
        std::printf("encoding: %d of %d writes succeeded\n", saved, 10 * kCameras);
        figure("after 10 encoding Saves over 256 cameras, dialog open", CountOpenDescriptors(), kCameras,
               "sockets at most +256 (one per camera)");
        figure("most during the 10 Saves", most, kCameras, "sockets at most +256");
    }
    double waited = 0;
    const OpenDescriptors afterDialog = Settled(before, 20, waited);
    figure(bench::Format("encoding dialog closed, %.1f s later", waited), afterDialog, 0, "sockets +0");

    // Three firmware upgrades and three factory-defaults jobs over every camera.
    const QString firmware = run.FolderPath() + QStringLiteral("/firmware.upf");
    {
        std::ofstream out(firmware.toStdString(), std::ios::binary);
        out << "KESTREL-FW V7.0.0\n" << std::string(64 << 10, '\x5A');
    }
    page->UpgradePanel()->PathEdit()->setText(firmware);
    const auto checkAll = [&] {
        QTreeWidgetItem* root = page->RootItem();
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setCheckState(0, Qt::Checked);
    };
    const struct
    {
        const char* name;
        std::function<void()> start;
        const std::atomic<bool>& busy;
    } jobs[] = {
        {"upgrades", [&] { page->UpgradePanel()->OnBnClickedUpgrade(); }, page->m_bUpgradeBusy},
        {"defaults jobs", [&] { platform::SendMessage(page, WM_USER_FACTORY_DEFAULT, 0, 0); },
         page->m_bDefaultBusy},
    };
    for (const auto& job : jobs) {
        OpenDescriptors most;
        OpenDescriptors afterEach;
        double settle = 0;
        for (int round = 0; round < 3; ++round) {
            checkAll();
            CDlgTip::clearShownMessages();
            CDlgTip::setNextAnswer(1); // confirmation
            CDlgTip::setNextAnswer(1); // end box
            sampler.Start();
            job.start();
            const auto start = Clock::now();
            while (job.busy && Clock::now() - start < std::chrono::minutes(5))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const OpenDescriptors roundMost = sampler.Stop();
            most.open = std::max(most.open, roundMost.open);
            most.sockets = std::max(most.sockets, roundMost.sockets);
            const OpenDescriptors after = Settled(before, 10, waited);
            afterEach.open = std::max(afterEach.open, after.open);
            afterEach.sockets = std::max(afterEach.sockets, after.sockets);
            settle = std::max(settle, waited);
            std::printf("%s round %d: %d succeeded, %d failed\n", job.name, round + 1,
                        job.busy ? -1 : page->m_nSucceeded, page->m_nFailed);
        }
        figure(bench::Format("most during three %s over 256 cameras", job.name), most, 2 * kCameras,
               "sockets at most +512 (the job's login and, for an upgrade, its transfer)");
        figure(bench::Format("after three %s, %.1f s after each end at most", job.name, settle), afterEach, 0,
               "sockets +0");
    }
    answerer.stop();
    ::close(keepAlive);
    int status = 0;
    ::waitpid(fleet, &status, 0);
    return saved == 10 * kCameras ? 0 : 1;
}
