// Live video from the simulator: the network source receives the device's own pictures of the
// right device, channel and stream, and the preview panel draws them moving in a window; a camera
// that went away is looked for at the pace of the connection rules and played again once back.

#include "CZYUrl.h"
#include "FleetFile.h"
#include "JpegEncoder.h"
#include "MessageHandler.h"
#include "NetworkFrameSource.h"
#include "Simulator.h"
#include "TcpActiveOpens.h"
#include "UnansweringAddress.h"
#include "ZYFrameSource.h"
#include "ZYPanel.h"
#include "ZYPanelView.h"
#include "ZyTestPicture.h"
#include "wire/MessageTypes.h"
#include "wire/RetryPause.h"
#include "wire/ZyMessageTypes.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

namespace {

using kestrel::devsim::Simulator;

QApplication* App()
{
    static int argc = 1;
    static char name[] = "zylive_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

constexpr char kPassword[] = "p@ss:w/rd@";

std::string LiveUrl(const std::string& ip, int channel, int stream, const std::string& password = kPassword)
{
    return CZYUrl::Compose("admin", password, ip, 9600,
                           "mode=real&idc=" + std::to_string(channel) + "&ids=" + std::to_string(stream));
}

// The picture the device draws for a frame, through the same coding and decoding as the stream.
QImage Expected(const std::string& caption, int channel, int width, int height, int fps, long long frame)
{
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> jpeg;
    const std::string detail = "CH " + std::to_string(channel) + "  " + std::to_string(width) + "X" +
                               std::to_string(height) + "  " + std::to_string(fps) + " FPS  FRAME " +
                               std::to_string(frame);
    kestrel::devsim::ZyTestPicture::render(rgb, width, height, fps, frame, caption, detail);
    kestrel::devsim::JpegEncoder encoder(80);
    encoder.encode(rgb.data(), width, height, jpeg);
    return QImage::fromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPG");
}

class LivePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        const std::string fleet = std::string("[device]\nclass = camera\nmac = 02:00:00:30:00:01\n"
                                              "ip = 127.30.0.1\nuser = admin ") +
                                  kPassword +
                                  " 0\n[device]\nclass = recorder\nmac = 02:00:00:30:00:02\nip = 127.30.0.2\n"
                                  "channels = 4\nsub_stream = 352x288@15\nuser = admin " +
                                  kPassword + " 0\n";
        std::vector<kestrel::devsim::DeviceState> devices;
        std::string error;
        ASSERT_TRUE(kestrel::devsim::FleetFile::parse(fleet, devices, error)) << error;
        Simulator::Options options;
        options.configProtocol = false;
        options.searchPort = 19611;
        m_simulator = std::make_unique<Simulator>(std::move(devices), options);
        ASSERT_TRUE(m_simulator->start(error)) << error;
        ZYPanelSetFrameSourceFactory({});
    }
    void TearDown() override
    {
        if (m_simulator)
            m_simulator->stop();
    }

    // A shown window with a panel of one view over it, as the device list's preview makes one.
    static void ShowPanel(QWidget& window, ZYPANEL& panel, ZYPanelView*& view)
    {
        window.resize(640, 360);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ZYPanelInitialize("LZConfig.xml");
        ASSERT_EQ(ZYPanelCreate(&panel, &window, 1, 1, 1), ZY_PANEL_OK);
        view = static_cast<ZYPanelView*>(window.findChild<QWidget*>(QStringLiteral("ZYPanelView")));
        ASSERT_NE(view, nullptr);
    }

    // Collects frames of a source until count arrived (or 10 s passed).
    struct Collected
    {
        std::mutex mutex;
        std::vector<std::pair<QImage, long long>> frames;
    };
    static void Collect(NetworkFrameSource& source, Collected& out, std::size_t count)
    {
        ASSERT_TRUE(source.Start([&](const QImage& image) {
            std::lock_guard lock(out.mutex);
            out.frames.emplace_back(image, source.LastSequence());
        }));
        (void)QTest::qWaitFor(
            [&] {
                std::lock_guard lock(out.mutex);
                return out.frames.size() >= count;
            },
            10000);
        source.Stop();
    }

    std::unique_ptr<Simulator> m_simulator;
};

TEST_F(LivePreviewTest, FramesShowTheRightDeviceChannelAndStream)
{
    struct Case
    {
        std::string ip;
        int channel;
        int stream;
        std::string caption;
        QSize size;
        int fps;
    };
    const Case cases[] = {
        {"127.30.0.1", 1, 1, "127.30.0.1:9600  MAIN STREAM", QSize(1920, 1080), 25},
        {"127.30.0.1", 1, 2, "127.30.0.1:9600  SUB STREAM", QSize(640, 360), 25},
        {"127.30.0.2", 3, 1, "127.30.0.2:9600  MAIN STREAM", QSize(1920, 1080), 25},
        {"127.30.0.2", 4, 2, "127.30.0.2:9600  SUB STREAM", QSize(352, 288), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " channel " + std::to_string(c.channel));
        auto source = NetworkFrameSource::Create(CZYUrl(LiveUrl(c.ip, c.channel, c.stream)));
        ASSERT_NE(source, nullptr);
        Collected got;
        Collect(*source, got, 3);
        std::lock_guard lock(got.mutex);
        ASSERT_GE(got.frames.size(), 3u);
        EXPECT_EQ(source->FramesBroken(), 0);
        for (std::size_t i = 0; i < got.frames.size(); ++i) {
            const auto& [image, sequence] = got.frames[i];
            EXPECT_EQ(image.size(), c.size);
            if (i > 0) {
                EXPECT_GT(sequence, got.frames[i - 1].second) << "frames move on";
            }
        }
        const auto& [image, sequence] = got.frames.back();
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32),
                  Expected(c.caption, c.channel, c.size.width(), c.size.height(), c.fps, sequence)
                      .convertToFormat(QImage::Format_RGB32))
            << "the device's own picture of that stream";
        EXPECT_NE(got.frames.front().first, got.frames.back().first) << "the picture moves";
    }
}

TEST_F(LivePreviewTest, StreamFollowsTheDevicesEncoding)
{
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) {
        d.zy.prepare(d);
        CZYStreamCodeCfg* main = d.zy.codec[0].Stream(1);
        main->m_curReType = CZYResolutionType(CZYSize(1280, 720), 1, 30);
        main->m_nFps = 30;
    });
    auto source = NetworkFrameSource::Create(CZYUrl(LiveUrl("127.30.0.1", 1, 1)));
    Collected got;
    Collect(*source, got, 2);
    std::lock_guard lock(got.mutex);
    ASSERT_FALSE(got.frames.empty());
    EXPECT_EQ(got.frames.back().first.size(), QSize(1280, 720));
}

TEST_F(LivePreviewTest, RefusedStreamsGiveNoFrames)
{
    struct Case
    {
        std::string url;
        const char* why;
    };
    const Case cases[] = {
        {LiveUrl("127.30.0.1", 1, 1, "wrong"), "wrong password"},
        {LiveUrl("127.30.0.1", 2, 1), "the camera has one channel"},
        {LiveUrl("127.30.0.2", 1, 3), "no third stream"},
        {LiveUrl("127.30.0.9", 1, 1), "nothing listens"},
    };
    for (const Case& c : cases) {
        auto source = NetworkFrameSource::Create(CZYUrl(c.url));
        ASSERT_NE(source, nullptr) << c.why;
        std::atomic<int> frames{0};
        ASSERT_TRUE(source->Start([&](const QImage&) { ++frames; }));
        // A window in which no frame may come: ten frame periods, while a stream that is let in
        // delivers its first frame well within it (the tests above).
        QTest::qWait(400);
        source->Stop();
        EXPECT_EQ(frames.load(), 0) << c.why;
    }
    EXPECT_EQ(NetworkFrameSource::Create(CZYUrl(LiveUrl("127.30.0.1", 1, 7))), nullptr);
    EXPECT_EQ(NetworkFrameSource::Create(CZYUrl("zoxa://admin@127.30.0.1:9600/")), nullptr);
}

TEST_F(LivePreviewTest, StopEndsTheFrames)
{
    auto source = NetworkFrameSource::Create(CZYUrl(LiveUrl("127.30.0.1", 1, 2)));
    std::atomic<int> frames{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    ASSERT_TRUE(source->Start([&](const QImage&) {
        ++frames;
        if (stopped)
            ++late;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.load() >= 2; }, 10000));
    source->Stop();
    stopped = true;
    QTest::qWait(200); // a window of five frame periods in which nothing may come
    EXPECT_EQ(late.load(), 0);
    // It plays again after a restart.
    const int before = frames.load();
    ASSERT_TRUE(source->Start([&](const QImage&) { ++frames; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.load() >= before + 2; }, 10000));
    source->Stop();
}

TEST_F(LivePreviewTest, ALostStreamComesBackButARefusedPasswordIsNotOfferedAgain)
{
    auto source = NetworkFrameSource::Create(CZYUrl(LiveUrl("127.30.0.1", 1, 2)));
    std::atomic<int> frames{0};
    ASSERT_TRUE(source->Start([&](const QImage&) { ++frames; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.load() >= 2; }, 10000));

    // The camera restarts: the preview logs in again and plays on.
    m_simulator->endSessions(0);
    const int beforeRestart = frames.load();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.load() >= beforeRestart + 2; }, 10000));

    // Another client changes the password, then the camera restarts: the preview's password is
    // refused once, and not offered again at every retry (a device may lock the user for it).
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) {
        d.findUser("admin")->password = "changed";
        d.lockAfter = 2;
    });
    m_simulator->endSessions(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->State() == ZY_VIEW_REFUSED; }, 10000));
    // Longer than two of the longest pauses between retries.
    QTest::qWait(static_cast<int>(2 * kestrel::wire::RetryPause::kLongest.count()));
    source->Stop();
    EXPECT_EQ(source->State(), ZY_VIEW_REFUSED) << "a stopped view still says why it stopped";
    const auto state = m_simulator->snapshot(0);
    EXPECT_EQ(state.failedLogins.count("admin") ? state.failedLogins.at("admin") : 0, 1);
}

// Answers frame requests with broken pictures of a chosen shape.
class BrokenFrames final : public kestrel::devsim::MessageHandler
{
public:
    enum class Shape
    {
        NotAPicture,
        OtherSize,
        HugeSize,
        NoPicture,
    };
    std::atomic<Shape> shape{Shape::NotAPicture};
    std::atomic<long long> sequence{0};

    std::vector<std::uint16_t> messageTypes() const override { return {kestrel::wire::live::Frame}; }
    kestrel::wire::Message handle(kestrel::devsim::SessionContext&,
                                  const kestrel::wire::Message& request) override
    {
        namespace wl = kestrel::wire::live;
        QTest::qSleep(20); // paces the answers like a device's frame rate
        kestrel::wire::Message response = request.makeResponse(kestrel::wire::status::Ok);
        std::vector<std::uint8_t> jpeg;
        std::vector<std::uint8_t> rgb(64 * 48 * 3, 0x80);
        kestrel::devsim::JpegEncoder(80).encode(rgb.data(), 64, 48, jpeg);
        int width = 64;
        int height = 48;
        switch (shape.load()) {
        case Shape::NotAPicture:
            std::fill(jpeg.begin() + 2, jpeg.end(), 0x5a);
            break;
        case Shape::OtherSize:
            width = 32;
            break;
        case Shape::HugeSize:
            width = 100000;
            height = 100000;
            break;
        case Shape::NoPicture:
            jpeg.clear();
            break;
        }
        response.addInt32(wl::TagWidth, width);
        response.addInt32(wl::TagHeight, height);
        response.addInt32(wl::TagFps, 25);
        response.addInt64(wl::TagSequence, ++sequence);
        if (!jpeg.empty())
            response.addBytes(wl::TagJpeg, jpeg);
        return response;
    }
};

TEST(LivePreviewFaults, BrokenPicturesAreDroppedAndCounted)
{
    App();
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    ASSERT_TRUE(kestrel::devsim::FleetFile::parse(
        "[device]\nmac = 02:00:00:31:00:01\nip = 127.31.0.1\nuser = admin pw 0\n", devices, error));
    Simulator::Options options;
    options.configProtocol = false;
    options.searchPort = 19612;
    Simulator simulator(std::move(devices), options);
    auto broken = std::make_shared<BrokenFrames>();
    simulator.registerHandler(broken);
    ASSERT_TRUE(simulator.start(error)) << error;
    for (auto shape : {BrokenFrames::Shape::NotAPicture, BrokenFrames::Shape::OtherSize,
                       BrokenFrames::Shape::HugeSize, BrokenFrames::Shape::NoPicture}) {
        broken->shape = shape;
        auto source = NetworkFrameSource::Create(CZYUrl(LiveUrl("127.31.0.1", 1, 1, "pw")));
        std::atomic<int> frames{0};
        ASSERT_TRUE(source->Start([&](const QImage&) { ++frames; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return source->FramesBroken() >= 3; }, 10000))
            << static_cast<int>(shape);
        source->Stop();
        EXPECT_EQ(frames.load(), 0) << static_cast<int>(shape);
    }
    simulator.stop();
}

TEST_F(LivePreviewTest, PanelDrawsMovingFramesOfTheDevice)
{
    auto window = std::make_unique<QWidget>();
    ZYPANEL panel = 0;
    ZYPanelView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowPanel(*window, panel, view));
    EXPECT_EQ(ZYPanelEnableDbclickFullscreen(panel, 0, 1), ZY_PANEL_OK);

    struct Case
    {
        std::string url;
        QSize size;
        QString shot;
    };
    const Case cases[] = {
        {LiveUrl("127.30.0.1", 1, 1), QSize(1920, 1080), QStringLiteral("zylive-camera-main.png")},
        {LiveUrl("127.30.0.2", 2, 2), QSize(352, 288), QStringLiteral("zylive-recorder-ch2-sub.png")},
    };
    QDir().mkpath(QStringLiteral("/tmp/kestrel-shots"));
    for (const Case& c : cases) {
        ASSERT_EQ(ZYPanelViewOpen(panel, 0, c.url.c_str()), 0) << c.url;
        ASSERT_EQ(ZYPanelViewStart(panel, 0), ZY_PANEL_OK);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->FramesDrawn() > 2; }, 10000)) << c.url;
        const QImage first = window->grab().toImage();
        const int drawn = view->FramesDrawn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->FramesDrawn() > drawn + 2; }, 10000));
        const QImage second = window->grab().toImage();
        second.save(QStringLiteral("/tmp/kestrel-shots/") + c.shot);
        EXPECT_EQ(view->FrameSize(), c.size);
        EXPECT_NE(first, second) << "the picture moves";
        EXPECT_EQ(ZYPanelViewStop(panel, 0), ZY_PANEL_OK);
        EXPECT_EQ(ZYPanelViewClose(panel, 0), ZY_PANEL_OK);
    }
    EXPECT_EQ(ZYPanelDelete(panel), ZY_PANEL_OK);
}

// While a previewed camera is away and its address does not answer, the view tries it once per
// pause of the connection rules (a second, growing to five), one connection per try, and it plays
// again soon after the camera is back. The window is a third of the half minute in which an
// installer would notice, with the same bound: at most one connection attempt a second.
TEST_F(LivePreviewTest, AnAwayCameraIsTriedAtThePaceOfTheRulesAndPlaysAgainOnceBack)
{
    constexpr auto kAway = std::chrono::seconds(10);
    auto window = std::make_unique<QWidget>();
    ZYPANEL panel = 0;
    ZYPanelView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowPanel(*window, panel, view));
    ASSERT_EQ(ZYPanelViewOpen(panel, 0, LiveUrl("127.30.0.1", 1, 1).c_str()), 0);
    ASSERT_EQ(ZYPanelViewStart(panel, 0), ZY_PANEL_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->FramesDrawn() > 2; }, 10000));

    // The camera goes away: its simulator ends and its address stops answering.
    m_simulator->stop();
    std::optional<UnansweringAddress> away(std::in_place, "127.30.0.1", 9600);
    ASSERT_TRUE(away->IsReady());
    const long opensBefore = TcpActiveOpens();
    ASSERT_GE(opensBefore, 0);
    QTest::qWait(static_cast<int>(std::chrono::milliseconds(kAway).count()));
    const long attempts = TcpActiveOpens() - opensBefore;
    EXPECT_EQ(ZYPanelViewGetState(panel, 0), ZY_VIEW_CONNECTING);
    EXPECT_GE(attempts, 1) << "the view looks for the camera";
    EXPECT_LE(attempts, kAway.count()) << "connection attempts in " << kAway.count() << " s";

    // The camera is back.
    away.reset();
    std::string error;
    ASSERT_TRUE(m_simulator->start(error)) << error;
    const int drawn = view->FramesDrawn();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ZYPanelViewGetState(panel, 0) == ZY_VIEW_PLAYING && view->FramesDrawn() > drawn + 2; },
        15000))
        << "plays again";
    EXPECT_EQ(ZYPanelViewStop(panel, 0), ZY_PANEL_OK);
    EXPECT_EQ(ZYPanelViewClose(panel, 0), ZY_PANEL_OK);
    EXPECT_EQ(ZYPanelDelete(panel), ZY_PANEL_OK);
}

// A view whose stream never plays (the camera has no second channel: every link logs in and is
// ended at the first frame request) is tried at the growing pace of the connection rules, not
// once a second for as long as it is open.
TEST_F(LivePreviewTest, AStreamThatNeverPlaysIsTriedAtTheGrowingPace)
{
    constexpr auto kWindow = std::chrono::milliseconds(5000);
    // The tries that the pauses alone allow in the window, the first at once; each try's own time
    // only makes them fewer.
    long allowed = 0;
    kestrel::wire::RetryPause pauses;
    for (std::chrono::milliseconds at{0}; at < kWindow; at += pauses.next())
        ++allowed;
    auto source = NetworkFrameSource::Create(CZYUrl(LiveUrl("127.30.0.1", 2, 1)));
    ASSERT_NE(source, nullptr);
    const long opensBefore = TcpActiveOpens();
    ASSERT_GE(opensBefore, 0);
    std::atomic<int> frames{0};
    ASSERT_TRUE(source->Start([&](const QImage&) { ++frames; }));
    QTest::qWait(static_cast<int>(kWindow.count()));
    source->Stop();
    const long attempts = TcpActiveOpens() - opensBefore;
    EXPECT_EQ(frames.load(), 0);
    EXPECT_GE(attempts, 2) << "tried again";
    EXPECT_LE(attempts, allowed) << "connection attempts in " << kWindow.count() << " ms";
}

} // namespace
