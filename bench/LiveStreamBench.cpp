// Live video from the simulator: a 1920 x 1080 stream at 25 frames per second received, decoded
// and drawn by the preview panel in a window. Reports frames received and drawn per second, the
// CPU of the viewing side (receive, decode, draw) and of the simulated device (draw, encode).
//
//   live_stream_bench [seconds=10]
//
// The device runs in a child process, so that the two CPU figures stay apart. It only runs inside
// a private network namespace and re-enters one through scripts/netns-run.

#include "BenchSupport.h"
#include "FleetFile.h"
#include "NetworkFrameSource.h"
#include "Simulator.h"
#include "ZYFrameSource.h"
#include "ZYPanel.h"
#include "ZYPanelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double ChildCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; fields >> w;)
        f.push_back(w);
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (f.size() < 13)
        return 0;
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The device: plays one camera until the parent closes the pipe.
[[noreturn]] void RunDevice(int readyFd, int holdFd)
{
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    kestrel::devsim::FleetFile::parse("[device]\nclass = camera\nmac = 02:00:00:40:00:01\nip = 127.40.0.1\n"
                                      "main_stream = 1920x1080@25\nuser = admin bench 0\n",
                                      devices, error);
    kestrel::devsim::Simulator::Options options;
    options.configProtocol = false;
    kestrel::devsim::Simulator simulator(std::move(devices), options);
    const char ok = simulator.start(error) ? '1' : '0';
    [[maybe_unused]] auto w = ::write(readyFd, &ok, 1);
    char c;
    while (::read(holdFd, &c, 1) > 0) {
    }
    simulator.stop();
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "live_stream_bench");
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return 1;
    const pid_t device = ::fork();
    if (device == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        RunDevice(ready[1], hold[0]);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char started = '0';
    if (::read(ready[0], &started, 1) != 1 || started != '1') {
        std::fprintf(stderr, "live_stream_bench: the simulated device did not start\n");
        return 1;
    }

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("stream 1920 x 1080 at 25 fps from the simulator, %d s per case\n", seconds);
    std::printf("%-22s %12s %10s %12s %12s\n", "window", "received/s", "drawn/s", "viewer CPU %",
                "device CPU %");
    bool everyCaseReceived = true;
    for (QSize windowSize : {QSize(1920, 1080), QSize(1280, 720)}) {
        QWidget window;
        window.resize(windowSize);
        window.show();
        NetworkFrameSource* source = nullptr;
        ZYPanelSetFrameSourceFactory([&](const CZYUrl& url) {
            auto made = NetworkFrameSource::Create(url);
            source = made.get();
            return made;
        });
        ZYPanelInitialize("LZConfig.xml");
        ZYPANEL panel = 0;
        ZYPanelCreate(&panel, &window, 1, 1, 1);
        auto* view = static_cast<ZYPanelView*>(window.findChild<QWidget*>(QStringLiteral("ZYPanelView")));
        ZYPanelViewOpen(panel, 0, "zoxa://admin:bench@127.40.0.1:9600/mode=real&idc=1&ids=1");
        ZYPanelViewStart(panel, 0);
        // A second to connect and settle.
        QEventLoop warm;
        QTimer::singleShot(1000, &warm, &QEventLoop::quit);
        warm.exec();

        const int drawnBefore = view->FramesDrawn();
        const int receivedBefore = source ? source->FramesDelivered() : 0;
        const double ownBefore = bench::ProcessCpuSeconds();
        const double deviceBefore = ChildCpuSeconds(device);
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
        const double received = ((source ? source->FramesDelivered() : 0) - receivedBefore) / wall;
        const double drawn = (view->FramesDrawn() - drawnBefore) / wall;
        const double ownCpu = 100.0 * (bench::ProcessCpuSeconds() - ownBefore) / wall;
        const double deviceCpu = 100.0 * (ChildCpuSeconds(device) - deviceBefore) / wall;
        ZYPanelViewClose(panel, 0);
        ZYPanelDelete(panel);
        char name[32];
        std::snprintf(name, sizeof name, "%dx%d", windowSize.width(), windowSize.height());
        std::printf("%-22s %12.1f %10.1f %12.1f %12.1f\n", name, received, drawn, ownCpu, deviceCpu);
        std::fflush(stdout);
        bench::Figure(bench::Format("1920x1080 stream in a %s window: frames per second", name),
                      bench::Format("%.1f received, %.1f drawn", received, drawn));
        bench::Figure(bench::Format("1920x1080 stream in a %s window: CPU", name),
                      bench::Format("viewer %.1f %%, device %.1f %%", ownCpu, deviceCpu));
        // No frame at all means the stream never came, not a slow one.
        if (received <= 0) {
            std::fprintf(stderr, "live_stream_bench: no frame received in the %s window\n", name);
            everyCaseReceived = false;
        }
    }
    ::close(hold[1]);
    int status = 0;
    ::waitpid(device, &status, 0);
    return everyCaseReceived ? 0 : 1;
}
