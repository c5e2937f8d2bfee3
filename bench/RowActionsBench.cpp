// The device list's row actions with a simulated 1920 x 1080 camera: the preview window from the
// menu command to its first painted frame, the program's CPU and the frames it drops while the
// preview plays at 25 frames per second, and the row click that writes and shows the QR picture.
//
//   row_actions_bench [seconds=60]
//
// The device runs in a child process, so that the program's CPU figure is its own. It only runs
// inside a private network namespace and re-enters one through scripts/netns-run.

#include "../tests/support/CopyTree.h"
#include "BenchSupport.h"
#include "CDlgDevInfo.h"
#include "CDlgPreview.h"
#include "CKestrelDlg.h"
#include "CMyColorListCtrlEx.h"
#include "FleetFile.h"
#include "NetworkFrameSource.h"
#include "ProfileFile.h"
#include "Simulator.h"
#include "ZYFrameSource.h"
#include "ZYPanelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The device: plays one camera until the parent closes the pipe.
[[noreturn]] void RunDevice(int readyFd, int holdFd)
{
    // The fleet text describes one camera with a 1920x1080 main stream at 25 frames per second;
    // parse fills devices and puts any message in error.
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    kestrel::devsim::FleetFile::parse("[device]\nclass = camera\nmac = 02:00:00:41:00:01\nip = 127.41.0.1\n"
                                      "cloud_id = KS0000000000000041\nmain_stream = 1920x1080@25\n"
                                      "user = admin zeduv 0\n",
                                      devices, error);
    kestrel::devsim::Simulator simulator(std::move(devices));
    // The start result goes to the parent as one byte, '1' or '0', and the parent waits for it
    // before opening any window.
    const char ok = simulator.start(error) ? '1' : '0';
    [[maybe_unused]] auto w = ::write(readyFd, &ok, 1);
    char c;
    // read blocks until the parent closes its write end of the hold pipe, then returns 0 and the
    // loop ends.
    while (::read(holdFd, &c, 1) > 0) {
    }
    simulator.stop();
    // std::_Exit ends the forked copy without running static destructors or atexit handlers
    // inherited from the parent.
    std::_Exit(0);
}

// findChildren searches all descendants, not only direct children, so the view is found at any
// depth; nullptr when there is none.
ZYPanelView* ViewIn(QWidget* area)
{
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (auto* view = dynamic_cast<ZYPanelView*>(child))
            return view;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "row_actions_bench");
    // A non-numeric or non-positive argument gives 1 second: atoi returns 0 for "abc" and std::max
    // raises it to 1.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return 1;
    // The fork comes before the QApplication exists, so the child runs only the simulator.
    const pid_t device = ::fork();
    // Each side closes the pipe ends it does not use; if the child kept the hold pipe's write end
    // open, its read would never see end of file.
    if (device == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        RunDevice(ready[1], hold[0]);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char started = '0';
    // The parent has closed its copy of the ready write end, so a child that dies before writing
    // gives end of file here rather than a hang.
    if (::read(ready[0], &started, 1) != 1 || started != '1') {
        std::fprintf(stderr, "row_actions_bench: the simulated device did not start\n");
        return 1;
    }

    // Offscreen is the default; a platform the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QTemporaryDir userData;
    // The program runs on a copy of the shipped Config File tree in a temporary folder.
    if (!folder.isValid() || !userData.isValid() ||
        !CopyTree(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File"),
                  folder.path() + QStringLiteral("/Config File"))) {
        std::fprintf(stderr, "row_actions_bench: cannot prepare a program folder\n");
        return 1;
    }
    // The QR picture goes to a per-user folder of the benchmark's own.
    qputenv("XDG_DATA_HOME", userData.path().toUtf8());
    // The trailing slash matters because paths are built by plain concatenation onto this folder.
    const std::string programFolder = folder.path().toStdString() + "/";
    const std::string config = programFolder + "Config File/Config/Config.ini";
    platform::WriteProfileString(config, "CUSTOMER_CFG", "Id", "C0000");
    platform::WriteProfileString(config, "SEARCH_CFG", "Periodic_Search", "0");

    NetworkFrameSource* source = nullptr;
    // The factory records the last stream it made, so the playing preview's counters can be read
    // later; source stays null if no stream is made, and every read of it checks for that.
    ZYPanelSetFrameSourceFactory([&source](const CZYUrl& url) {
        auto made = NetworkFrameSource::Create(url);
        source = made.get();
        return made;
    });

    CKestrelDlg window(programFolder, SearchTiming{600, 60000});
    window.show();
    QCoreApplication::processEvents();
    // The search must end within 30000 ms and list exactly one device.
    if (!window.WaitForSearchEnd(30000) || window.DevInfo()->DeviceList()->topLevelItemCount() != 1) {
        std::fprintf(stderr, "row_actions_bench: the camera was not found\n");
        return 1;
    }
    QCoreApplication::processEvents();
    CDlgDevInfo* panel = window.DevInfo();
    DeviceRecord* record = nullptr;
    int error = 0;
    if (panel->LoginDeviceAt(0, &record, error) != 1) {
        std::fprintf(stderr, "row_actions_bench: login failed (%d)\n", error);
        return 1;
    }

    // Row click: the QR picture written and shown.
    constexpr int kClicks = 200;
    std::vector<double> clicks;
    clicks.reserve(kClicks);
    for (int i = 0; i < kClicks; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Each timed click includes a synchronous repaint of the label, so painting the picture
        // counts in its time.
        panel->OnNMClickList(0);
        panel->QrPictureLabel()->repaint();
        clicks.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // A clear between clicks, so that every click writes and loads a new picture.
        panel->QrPictureLabel()->clear();
    }
    std::sort(clicks.begin(), clicks.end());
    // With 200 sorted times the median is element 100 and the maximum is the last element.
    const double clickMedian = clicks[clicks.size() / 2];
    const double clickMax = clicks.back();
    // The last click's picture must really be there.
    panel->OnNMClickList(0);
    // This last click is not cleared, so a null pixmap means the picture was never shown.
    const bool shown = !panel->QrPictureLabel()->pixmap().isNull();
    std::printf("row click, QR picture written and shown: median %.2f ms, max %.2f ms over %d clicks\n",
                clickMedian, clickMax, kClicks);
    bench::Figure("row click to QR picture written and shown (max of 200)",
                  bench::Format("%.2f ms", clickMax), "<= 16 ms", bench::Against(shown && clickMax <= 16.0));

    // Preview: from the menu command to the first painted frame, then the playing window.
    double firstFrameMs = -1;
    double cpuCores = -1;
    long long sequenceSpan = 0;
    int delivered = 0;
    int drawn = 0;
    QSize frameSize;
    QElapsedTimer sinceCommand;
    QTimer poll;
    poll.setInterval(1);
    bool measured = false;
    // The timer fires every 1 ms; the lambda acts only once the preview is the active modal
    // widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = dynamic_cast<CDlgPreview*>(QApplication::activeModalWidget());
        // measured makes the lambda act once, because the nested event loops below keep the timer
        // firing and would re-enter it.
        if (preview == nullptr || measured)
            return;
        ZYPanelView* view = ViewIn(preview->VideoArea());
        // With no frame drawn after 10000 ms the preview is closed and firstFrameMs stays -1,
        // which fails its figure and the exit status.
        if (view == nullptr || view->FramesDrawn() < 1) {
            if (sinceCommand.elapsed() > 10000) {
                measured = true;
                preview->OnBnClickedExit();
            }
            return;
        }
        measured = true;
        firstFrameMs = static_cast<double>(sinceCommand.nsecsElapsed()) / 1e6;
        frameSize = view->FrameSize();
        // A few seconds to settle, then the measured run.
        QEventLoop settle;
        QTimer::singleShot(2000, &settle, &QEventLoop::quit);
        // The nested loop keeps the preview playing through the settle time; the baselines are
        // taken after it, so start-up frames are left out.
        settle.exec();
        const long long sequenceBefore = source != nullptr ? source->LastSequence() : 0;
        const int deliveredBefore = source != nullptr ? source->FramesDelivered() : 0;
        const int drawnBefore = view->FramesDrawn();
        const double cpuBefore = bench::ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop run;
        QTimer::singleShot(seconds * 1000, &run, &QEventLoop::quit);
        run.exec();
        const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
        // CPU seconds over wall seconds: 30 s of CPU in a 60 s run gives 0.5 cores.
        cpuCores = (bench::ProcessCpuSeconds() - cpuBefore) / wall;
        // The span of sequence numbers counts the frames the device made, including those the
        // program never received.
        sequenceSpan = (source != nullptr ? source->LastSequence() : 0) - sequenceBefore;
        delivered = (source != nullptr ? source->FramesDelivered() : 0) - deliveredBefore;
        drawn = view->FramesDrawn() - drawnBefore;
        // Closing the preview lets the row command return.
        preview->OnBnClickedExit();
    });
    poll.start();
    sinceCommand.start();
    panel->RunRowCommand(CDlgDevInfo::RowCommand::PreviewMain, 0, 1);
    poll.stop();

    // Dropped is frames made minus frames drawn, never below 0: 1500 made and 1497 drawn give 3.
    const long long dropped = std::max<long long>(0, sequenceSpan - drawn);
    std::printf("preview of a %d x %d stream: first frame %.1f ms after the command; over %d s: %lld frames "
                "made, %d received, %d drawn, CPU %.2f cores\n",
                frameSize.width(), frameSize.height(), firstFrameMs, seconds, sequenceSpan, delivered, drawn,
                cpuCores);
    bench::Figure("preview 1920x1080: menu command to first painted frame",
                  bench::Format("%.1f ms", firstFrameMs), "<= 300 ms",
                  bench::Against(firstFrameMs >= 0 && firstFrameMs <= 300.0));
    bench::Figure("preview 1920x1080 at 25 fps: program CPU", bench::Format("%.2f cores", cpuCores),
                  "<= 1 core", bench::Against(cpuCores >= 0 && cpuCores <= 1.0));
    // The check also requires sequenceSpan > 0, so a run in which no frames were made cannot pass
    // as zero drops.
    bench::Figure(
        bench::Format("preview 1920x1080 at 25 fps: frames dropped over %d s", seconds),
        bench::Format("%lld of %lld (%d received, %d drawn)", dropped, sequenceSpan, delivered, drawn), "0",
        bench::Against(sequenceSpan > 0 && dropped == 0));

    ::close(hold[1]);
    // Closing the hold pipe ends the child's read loop; waitpid then reaps it.
    int status = 0;
    ::waitpid(device, &status, 0);
    // The exit status depends only on a first frame having arrived at 1920x1080; the other figures
    // do not change it.
    return firstFrameMs >= 0 && frameSize == QSize(1920, 1080) ? 0 : 1;
}
