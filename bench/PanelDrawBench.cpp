// Drawing speed of the live-video panel: a 1920 x 1080 stream at 25 frames per second (and
// unthrottled) drawn into a window, counting frames drawn per second and the process's CPU use.
// Run: QT_QPA_PLATFORM=offscreen panel_draw_bench [seconds] (the bench-panel target does so)
#include "BenchSupport.h"
#include "TestPatternSource.h"
#include "ZYFrameSource.h"
#include "ZYPanel.h"
#include "ZYPanelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Delivers ready frames from a thread of its own at a fixed rate (0: as fast as it can), as a
// decoding network source will.
class PacedSource final : public ZYFrameSource
{
public:
    PacedSource(const std::vector<QImage>& frames, int fps) : m_frames(frames), m_fps(fps) {}
    ~PacedSource() override { Stop(); }

    bool Start(FrameSink sink) override
    {
        m_running = true;
        m_thread = std::thread([this, sink] {
            auto next = std::chrono::steady_clock::now();
            for (std::size_t i = 0; m_running; ++i) {
                sink(m_frames[i % m_frames.size()]);
                ++m_delivered;
                if (m_fps > 0) {
                    next += std::chrono::microseconds(1000000 / m_fps);
                    std::this_thread::sleep_until(next);
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
        });
        return true;
    }
    void Stop() override
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Delivered() const { return m_delivered; }

private:
    const std::vector<QImage>& m_frames;
    int m_fps;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_delivered{0};
    std::thread m_thread;
};

struct Result
{
    double drawnPerSecond;
    double deliveredPerSecond;
    double cpuPercent;
};

Result Run(QWidget& window, ZYFrameSourceFactory factory, int seconds, const std::function<int()>& delivered)
{
    ZYPanelSetFrameSourceFactory(std::move(factory));
    ZYPANEL panel = 0;
    ZYPanelCreate(&panel, &window, 1, 1, 1);
    auto* view = static_cast<ZYPanelView*>(window.findChild<QWidget*>(QStringLiteral("ZYPanelView")));
    ZYPanelViewOpen(panel, 0, "zoxa://admin@127.0.0.2:34567/mode=real&idc=1&ids=1");
    ZYPanelViewStart(panel, 0);
    QApplication::processEvents();
    const int drawnBefore = view->FramesDrawn();
    const int deliveredBefore = delivered();
    const double cpuBefore = bench::ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // A real event loop, so that idle time is not spent polling.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
    Result result{(view->FramesDrawn() - drawnBefore) / wall, (delivered() - deliveredBefore) / wall,
                  100.0 * (bench::ProcessCpuSeconds() - cpuBefore) / wall};
    ZYPanelViewClose(panel, 0);
    ZYPanelDelete(panel);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    TestPatternSource::StreamFormat format;
    TestPatternSource::FormatOf(1, format);
    TestPatternSource pattern(QStringLiteral("127.0.0.2:34567"), format);
    std::vector<QImage> frames;
    for (int i = 0; i < 50; ++i)
        frames.push_back(pattern.Render(i));

    std::printf("stream 1920 x 1080, %d s per case\n", seconds);
    std::printf("%-34s %12s %12s %8s\n", "case", "delivered/s", "drawn/s", "CPU %");
    // A case that draws nothing measured a broken panel, not a slow one.
    bool everyCaseDrew = true;
    for (QSize windowSize : {QSize(1920, 1080), QSize(1280, 720)}) {
        QWidget window;
        window.resize(windowSize);
        window.show();
        for (int fps : {25, 0}) {
            PacedSource* current = nullptr;
            Result r = Run(
                window,
                [&](const CZYUrl&) {
                    auto source = std::make_unique<PacedSource>(frames, fps);
                    current = source.get();
                    return source;
                },
                seconds, [&] { return current ? current->Delivered() : 0; });
            char name[64];
            std::snprintf(name, sizeof name, "window %dx%d, %s", windowSize.width(), windowSize.height(),
                          fps ? "25 fps source" : "unthrottled source");
            std::printf("%-34s %12.1f %12.1f %8.1f\n", name, r.deliveredPerSecond, r.drawnPerSecond,
                        r.cpuPercent);
            bench::Figure(name, bench::Format("%.1f drawn/s of %.1f delivered/s, CPU %.1f %%",
                                              r.drawnPerSecond, r.deliveredPerSecond, r.cpuPercent));
            everyCaseDrew = everyCaseDrew && r.drawnPerSecond > 0;
        }
        // The local test picture, drawn as it is rendered on the window's thread.
        Result r = Run(
            window, [](const CZYUrl& url) { return TestPatternSource::Create(url); }, seconds,
            [] { return 0; });
        char name[64];
        std::snprintf(name, sizeof name, "window %dx%d, test picture", windowSize.width(),
                      windowSize.height());
        std::printf("%-34s %12s %12.1f %8.1f\n", name, "-", r.drawnPerSecond, r.cpuPercent);
        bench::Figure(name, bench::Format("%.1f drawn/s, CPU %.1f %%", r.drawnPerSecond, r.cpuPercent));
        everyCaseDrew = everyCaseDrew && r.drawnPerSecond > 0;
    }
    if (!everyCaseDrew)
        std::fprintf(stderr, "panel_draw_bench: a case drew no frame\n");
    return everyCaseDrew ? 0 : 1;
}
