/*
 * Tests the panel API over a shown 640x360 window. SetUp creates the application once, initializes
 * the panel and installs a factory that makes a TestPatternSource for each URL a view opens. It
 * then creates a one-view panel and finds that view's widget by object name. Tests drive views
 * through Open, Start, Stop and Close, and judge playing by FramesDrawn, FrameSize and window
 * grabs. They also check error codes, double-click full screen, sizing, deletion, invalidation and
 * a source that delivers from its own thread. TearDown deletes the panel while its window still
 * exists, then drops the window, invalidates and clears the factory.
 */
#include "ZYPanel.h"

#include "TestPatternSource.h"
#include "ZYFrameSource.h"
#include "ZYPanelHost.h"
#include "ZYPanelView.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>

namespace {

// One QApplication serves every test; argc and argv are static because Qt needs them to stay valid
// as long as the application lives.
QApplication* App()
{
    static int argc = 1;
    static char name[] = "zypanel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Main and sub stream of one address; the main URL carries a password with a doubled @.
const char kMainUrl[] = "zoxa://admin:p@@ss@127.0.0.7:34567/mode=real&idc=1&ids=1";
const char kSubUrl[] = "zoxa://admin@127.0.0.7:34567/mode=real&idc=1&ids=2";

// Samples every 7th pixel each way, which is 92 by 52 points on a 640x360 grab, and counts
// distinct colours; a blank area gives very few.
int DistinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

class ZYPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        m_window = std::make_unique<QWidget>();
        m_window->resize(640, 360);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ZYPanelInitialize("LZConfig.xml");
        // The local test picture stands in for the device's stream here.
        ZYPanelSetFrameSourceFactory([](const CZYUrl& url) { return TestPatternSource::Create(url); });
        ASSERT_EQ(ZYPanelCreate(&m_panel, m_window.get(), 1, 1, 1), ZY_PANEL_OK);
        ASSERT_NE(m_panel, 0);
        // The panel classes carry no meta-object of their own; they are found by name.
        m_view = static_cast<ZYPanelView*>(m_window->findChild<QWidget*>(QStringLiteral("ZYPanelView")));
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        ZYPanelDelete(m_panel);
        m_window.reset();
        ZYPanelInvalidate();
        ZYPanelSetFrameSourceFactory({});
    }

    std::unique_ptr<QWidget> m_window;
    ZYPANEL m_panel = 0;
    ZYPanelView* m_view = nullptr;
};

TEST_F(ZYPanelTest, PlaysMovingFramesOfTheDeviceAndStream)
{
    // The calls in the order the callers make them.
    EXPECT_EQ(ZYPanelEnableDbclickFullscreen(m_panel, 0, 1), ZY_PANEL_OK);
    // Stop and Close on a view that was never opened still return ZY_PANEL_OK.
    EXPECT_EQ(ZYPanelViewStop(m_panel, 0), ZY_PANEL_OK);
    EXPECT_EQ(ZYPanelViewClose(m_panel, 0), ZY_PANEL_OK);
    ASSERT_EQ(ZYPanelViewOpen(m_panel, 0, kMainUrl), 0);
    ASSERT_EQ(ZYPanelViewStart(m_panel, 0), ZY_PANEL_OK);

    // Waits are bounded by frame counts, not fixed times, so a loaded machine only makes it slower.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->FramesDrawn() > 2; }, 10000));
    QImage first = m_window->grab().toImage();
    const int drawnAtFirst = m_view->FramesDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->FramesDrawn() > drawnAtFirst + 2; }, 10000));
    QImage second = m_window->grab().toImage();
    first.save(QStringLiteral("/tmp/zypanel-main-stream.png"));
    EXPECT_EQ(m_view->FrameSize(), QSize(1920, 1080));
    EXPECT_NE(first, second) << "the picture moves";
    EXPECT_GT(DistinctColours(first), 8) << "a picture, not a blank area";

    // Stopped: no new frames. Stop returns once the source has stopped and the view drops
    // deliveries still queued, so once the repaint already asked for is done the picture stands;
    // the wait is a window of five frame periods in which a wrongly running source would show.
    // Grabbing paints, hence the two extra draws.
    EXPECT_EQ(ZYPanelViewStop(m_panel, 0), ZY_PANEL_OK);
    QCoreApplication::processEvents();
    const int drawn = m_view->FramesDrawn();
    const QImage still = m_window->grab().toImage();
    QTest::qWait(200);
    EXPECT_EQ(m_window->grab().toImage(), still);
    // Two extra draws are allowed because each grab paints.
    EXPECT_LE(m_view->FramesDrawn(), drawn + 2);

    EXPECT_EQ(ZYPanelViewClose(m_panel, 0), ZY_PANEL_OK);
    // After Close, Start gives ZY_PANEL_ERR_STATE until the view is opened again.
    EXPECT_EQ(ZYPanelViewStart(m_panel, 0), ZY_PANEL_ERR_STATE) << "closed";
}

TEST_F(ZYPanelTest, SubStreamHasItsOwnSize)
{
    ASSERT_EQ(ZYPanelViewOpen(m_panel, 0, kSubUrl), 0);
    ASSERT_EQ(ZYPanelViewStart(m_panel, 0), ZY_PANEL_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->FramesDrawn() > 2; }, 10000));
    EXPECT_EQ(m_view->FrameSize(), QSize(640, 360));
    m_window->grab().save(QStringLiteral("/tmp/zypanel-sub-stream.png"));
}

TEST(TestPatternSource, CaptionNamesTheDeviceAndStream)
{
    App();
    auto main = TestPatternSource::Create(CZYUrl(kMainUrl));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Caption(), QStringLiteral("127.0.0.7:34567  main stream"));
    auto sub = TestPatternSource::Create(CZYUrl(kSubUrl));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Caption(), QStringLiteral("127.0.0.7:34567  sub stream"));
    EXPECT_EQ(sub->Format().size, QSize(640, 360));
    // Different frame numbers render different pictures.
    EXPECT_NE(sub->Render(0), sub->Render(10));
    // A stream number with no stream, here 9, gives no source.
    EXPECT_EQ(TestPatternSource::Create(CZYUrl("zoxa://a@127.0.0.7:1/mode=real&idc=1&ids=9")), nullptr);
}

TEST_F(ZYPanelTest, RefusesBadAddressesAndHandles)
{
    struct Case
    {
        const char* url;
        int expected;
    };
    // A URL with no port or no query is a URL error, while an unknown stream 7 is a stream error.
    // After each failed open, Start reports a state error.
    const Case cases[] = {
        {nullptr, ZY_PANEL_ERR_URL},
        {"", ZY_PANEL_ERR_URL},
        {"zoxa://admin@127.0.0.7/mode=real&idc=1&ids=1", ZY_PANEL_ERR_URL},
        {"zoxa://admin@127.0.0.7:34567/", ZY_PANEL_ERR_URL},
        {"zoxa://admin@127.0.0.7:34567/mode=real&idc=1&ids=7", ZY_PANEL_ERR_STREAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "null");
        EXPECT_EQ(ZYPanelViewOpen(m_panel, 0, c.url), c.expected);
        EXPECT_EQ(ZYPanelViewStart(m_panel, 0), ZY_PANEL_ERR_STATE);
    }
    // View 1 does not exist on a one-view panel, so it is a handle error like panel 0.
    EXPECT_EQ(ZYPanelViewOpen(m_panel, 1, kMainUrl), ZY_PANEL_ERR_HANDLE);
    EXPECT_EQ(ZYPanelViewOpen(0, 0, kMainUrl), ZY_PANEL_ERR_HANDLE);
    EXPECT_EQ(ZYPanelViewStop(m_panel + 100, 0), ZY_PANEL_ERR_HANDLE);
    ZYPANEL other = 5;
    // A null window is refused and the handle is set to 0; 1, 1, 2 is refused too, while 2, 2, 4
    // further down makes four views.
    EXPECT_EQ(ZYPanelCreate(&other, nullptr, 1, 1, 1), ZY_PANEL_ERR_PARAM);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(ZYPanelCreate(&other, m_window.get(), 1, 1, 2), ZY_PANEL_ERR_PARAM);
    EXPECT_EQ(ZYPanelInitialize(nullptr), ZY_PANEL_ERR_PARAM);
}

TEST_F(ZYPanelTest, DoubleClickTogglesFullScreenOnlyWhenEnabled)
{
    ASSERT_EQ(ZYPanelViewOpen(m_panel, 0, kMainUrl), 0);
    ASSERT_EQ(ZYPanelViewStart(m_panel, 0), ZY_PANEL_OK);
    // Before double-click full screen is enabled, a double-click leaves the view in place.
    QTest::mouseDClick(m_view, Qt::LeftButton);
    EXPECT_FALSE(m_view->IsFullScreen());
    EXPECT_FALSE(m_view->isWindow());

    ASSERT_EQ(ZYPanelEnableDbclickFullscreen(m_panel, 0, 1), ZY_PANEL_OK);
    QTest::mouseDClick(m_view, Qt::LeftButton);
    EXPECT_TRUE(m_view->IsFullScreen());
    EXPECT_TRUE(m_view->isWindow());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view));
    m_view->grab().save(QStringLiteral("/tmp/zypanel-full-screen.png"));
    QTest::mouseDClick(m_view, Qt::LeftButton);
    EXPECT_FALSE(m_view->IsFullScreen());
    EXPECT_FALSE(m_view->isWindow());
    // On leaving full screen, the view must be a child of the host again and take the host's size.
    auto* host = m_window->findChild<QWidget*>(QStringLiteral("ZYPanelHost"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(m_view->parentWidget(), host);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_view->size() == host->size(); }, 5000)) << "back in its place";
}

TEST_F(ZYPanelTest, FollowsTheWindowAndSetSize)
{
    auto* host = m_window->findChild<QWidget*>(QStringLiteral("ZYPanelHost"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->size(), QSize(640, 360));
    m_window->resize(800, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->size() == QSize(800, 500); }, 5000));
    // SetSize takes effect at once, while following a window resize only happens once events are
    // processed.
    EXPECT_EQ(ZYPanelSetSize(m_panel, 300, 200), ZY_PANEL_OK);
    EXPECT_EQ(host->size(), QSize(300, 200));
    EXPECT_EQ(ZYPanelSetSize(m_panel, -1, 200), ZY_PANEL_ERR_PARAM);
}

TEST_F(ZYPanelTest, DeleteAndInvalidateForgetPanels)
{
    ZYPANEL second = 0;
    QWidget other;
    ASSERT_EQ(ZYPanelCreate(&second, &other, 2, 2, 4), ZY_PANEL_OK);
    EXPECT_EQ(other.findChildren<QWidget*>(QStringLiteral("ZYPanelView")).size(), 4);
    EXPECT_EQ(ZYPanelDelete(second), ZY_PANEL_OK);
    EXPECT_TRUE(other.findChildren<QWidget*>(QStringLiteral("ZYPanelView")).isEmpty());
    EXPECT_EQ(ZYPanelDelete(second), ZY_PANEL_ERR_HANDLE);

    // A panel whose window went away is forgotten by Invalidate.
    auto window = std::make_unique<QWidget>();
    ZYPANEL third = 0;
    ASSERT_EQ(ZYPanelCreate(&third, window.get(), 1, 1, 1), ZY_PANEL_OK);
    ASSERT_EQ(ZYPanelViewOpen(third, 0, kMainUrl), 0);
    ASSERT_EQ(ZYPanelViewStart(third, 0), ZY_PANEL_OK);
    // Destroying the window makes view calls on its panel fail before Invalidate; after Invalidate
    // the panel cannot even be deleted.
    window.reset();
    EXPECT_EQ(ZYPanelViewStart(third, 0), ZY_PANEL_ERR_HANDLE);
    EXPECT_EQ(ZYPanelInvalidate(), ZY_PANEL_OK);
    EXPECT_EQ(ZYPanelDelete(third), ZY_PANEL_ERR_HANDLE);
}

// A source that delivers from a thread of its own, as a network stream does.
class ThreadSource final : public ZYFrameSource
{
public:
    // m_running is set before the thread starts so its loop does not end at once; the sink is
    // captured by value and called on that thread.
    bool Start(FrameSink sink) override
    {
        m_running = true;
        m_thread = std::thread([this, sink] {
            int n = 0;
            while (m_running) {
                QImage frame(320, 180, QImage::Format_RGB32);
                // The hue steps 10 degrees a frame and wraps every 36 frames, so frames that
                // follow each other differ.
                frame.fill(QColor::fromHsv((n++ * 10) % 360, 255, 255));
                sink(frame);
                // Paces the frames, like a camera's frame rate.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        return true;
    }
    // Clearing the flag ends the loop after its current sleep; the join means no sink call runs
    // once Stop returns.
    void Stop() override
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Stops and joins the thread so it never outlives the source.
    ~ThreadSource() override { Stop(); }

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

TEST_F(ZYPanelTest, FramesFromAnotherThreadAreDrawnWithoutQueueing)
{
    // Replaces the SetUp factory for this test only; TearDown clears it.
    ZYPanelSetFrameSourceFactory([](const CZYUrl&) { return std::make_unique<ThreadSource>(); });
    ASSERT_EQ(ZYPanelViewOpen(m_panel, 0, kMainUrl), 0);
    ASSERT_EQ(ZYPanelViewStart(m_panel, 0), ZY_PANEL_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->FramesDrawn() > 5; }, 10000));
    EXPECT_EQ(m_view->FrameSize(), QSize(320, 180));
    EXPECT_EQ(ZYPanelViewClose(m_panel, 0), ZY_PANEL_OK);
    // Close clears the picture: FrameSize is empty.
    EXPECT_TRUE(m_view->FrameSize().isEmpty()) << "closed: no picture";
    // Close joined the thread; the deliveries it queued before are handled now and must not bring
    // a picture back.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_view->FrameSize().isEmpty()) << "nothing arrives late";
}

} // namespace
