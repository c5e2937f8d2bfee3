// The live preview window and the device list's own hidden live view against the simulator:
// the menu command opens the window over the main window with the backdrop behind it, the
// window plays the device's picture of the chosen stream, maximises and restores by its caption
// band, and its exit hides the backdrop.
#include "CDlgDevInfo.h"
#include "CDlgLoginLocal.h"
#include "CDlgPreview.h"
#include "CDlgTip.h"
#include "CDlgTransparent.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "Language.h"
#include "LiveViewAddress.h"
#include "ScopedEnv.h"
#include "Scoutlink.h"
#include "ZYPanel.h"
#include "ZYPanelView.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QString Lang(const char* key)
{
    return CLanguage::Text(key);
}

const char* const kPreviewFleet = R"(
[device]
class = camera
mac = 02:4B:44:00:00:01
ip = 127.1.0.9
tcp_port = 9601
main_stream = 1920x1080@25
sub_stream = 640x360@25
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:00:00:02
ip = 127.1.0.10
tcp_port = 9602
user = admin p@ss@
)";

constexpr const char* kCamera = "02:4B:44:00:00:01";
constexpr const char* kAtCamera = "02:4B:44:00:00:02";

// Handles events until done() holds or timeoutMs passed; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The view has no meta-object of its own, so it is told apart by its C++ type.
ZYPanelView* ViewIn(QWidget* area)
{
    if (area == nullptr)
        return nullptr;
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (auto* view = dynamic_cast<ZYPanelView*>(child))
            return view;
    }
    return nullptr;
}

// Runs answer on the first preview window that opens while it lives.
class PreviewAnswerer final
{
public:
    explicit PreviewAnswerer(std::function<void(CDlgPreview*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* window = dynamic_cast<CDlgPreview*>(QApplication::activeModalWidget());
            if (window == nullptr || window == m_last)
                return;
            m_last = window;
            ++m_count;
            m_answer(window);
        });
        m_timer.start();
    }
    int Count() const { return m_count; }

private:
    std::function<void(CDlgPreview*)> m_answer;
    QTimer m_timer;
    CDlgPreview* m_last = nullptr;
    int m_count = 0;
};

class PreviewWindow : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        Open(kPreviewFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 2);
    }
    void LogIn(const char* mac, const QString& password = QStringLiteral("zeduv"))
    {
        Panel()->PasswordEdit()->setText(password);
        DeviceRecord* record = nullptr;
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(mac), &record, error), 1);
    }
};

TEST(LiveViewAddress, DoublesEveryAtOfThePasswordAndPicksTheStream)
{
    struct Case
    {
        const char* user;
        const char* password;
        int kind;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"admin", "zeduv", 2, "zoxa://admin:zeduv@127.1.0.9:9601/mode=real&idc=1&ids=1"},
             {"admin", "zeduv", 3, "zoxa://admin:zeduv@127.1.0.9:9601/mode=real&idc=1&ids=2"},
             {"admin", "p@ss@", 2, "zoxa://admin:p@@ss@@@127.1.0.9:9601/mode=real&idc=1&ids=1"},
             {"admin", "", 3, "zoxa://admin@127.1.0.9:9601/mode=real&idc=1&ids=2"},
             // The user name is not escaped: a known limit of the address form.
             {"ad@min", "x", 2, "zoxa://ad@min:x@127.1.0.9:9601/mode=real&idc=1&ids=1"},
             {"admin", "x", 7, "zoxa://admin:x@127.1.0.9:9601/mode=real&idc=1&ids=1"},
         })
        EXPECT_EQ(LiveViewAddress(c.user, c.password, "127.1.0.9", 9601, c.kind), c.expected);
}

TEST_F(PreviewWindow, TheMenuOpensThePreviewOfEachStreamOverTheMainWindow)
{
    LogIn(kCamera);
    struct Case
    {
        const char* entry;
        const char* streamKey;
        QSize frame;
        const char* url;
    };
    for (const Case& c : std::vector<Case>{
             {"tx.Main_stream", "tx.Main_stream", QSize(1920, 1080),
              "zoxa://admin:zeduv@127.1.0.9:9601/mode=real&idc=1&ids=1"},
             {"tx.Sub_stream", "tx.Sub_stream", QSize(640, 360),
              "zoxa://admin:zeduv@127.1.0.9:9601/mode=real&idc=1&ids=2"},
         }) {
        SCOPED_TRACE(c.entry);
        QSize drawn;
        bool backdropShown = false;
        PreviewAnswerer answerer([&](CDlgPreview* preview) {
            backdropShown = m_window->Backdrop()->isVisible();
            EXPECT_EQ(m_window->Backdrop()->StoredRect(), m_window->frameGeometry());
            EXPECT_EQ(preview->geometry(), m_window->frameGeometry().adjusted(30, 20, -30, -15));
            EXPECT_EQ(preview->TitleLabel()->text(),
                      Lang("tx.Preview") + QStringLiteral(" - 127.1.0.9 - ") + Lang(c.streamKey));
            EXPECT_EQ(preview->StreamUrl(), c.url);
            EXPECT_EQ(preview->OpenResult(), 0);
            EXPECT_TRUE(preview->VideoArea()->isVisible());
            EXPECT_EQ(preview->VideoArea()->geometry(), QRect(0, CDlgPreview::kBandHeight, preview->width(),
                                                              preview->height() - CDlgPreview::kBandHeight));
            EXPECT_EQ(preview->ExitButton()->geometry(), QRect(preview->width() - 26, 4, 20, 20));
            EXPECT_EQ(preview->MaximizeButton()->geometry(), QRect(preview->width() - 48, 4, 20, 20));
            EXPECT_FALSE(preview->MinimizeButton()->isVisible());
            ZYPanelView* view = ViewIn(preview->VideoArea());
            EXPECT_TRUE(view != nullptr && WaitFor([view] { return view->FramesDrawn() >= 3; }));
            if (view != nullptr)
                drawn = view->FrameSize();
            // Enter and Escape do not close it.
            QTest::keyClick(preview, Qt::Key_Escape);
            QTest::keyClick(preview, Qt::Key_Return);
            EXPECT_TRUE(preview->isVisible());
            QTest::mouseClick(preview->ExitButton(), Qt::LeftButton);
        });
        QMenu menu;
        Panel()->BuildRowMenu(menu, m_window->Devices().at(kCamera), 1);
        // The submenu's entry runs the command as the menu would.
        const auto* sub = menu.findChild<QMenu*>(QStringLiteral("tx.Preview"));
        ASSERT_NE(sub, nullptr);
        CDlgDevInfo::RowCommand command = CDlgDevInfo::RowCommand::None;
        for (const QAction* action : sub->actions()) {
            if (action->objectName() == QLatin1String(c.entry))
                command = static_cast<CDlgDevInfo::RowCommand>(action->data().toInt());
        }
        Panel()->RunRowCommand(command, RowOfMac(kCamera), 1);
        EXPECT_EQ(answerer.Count(), 1);
        EXPECT_TRUE(backdropShown);
        EXPECT_EQ(drawn, c.frame);
        // Closing hid the backdrop.
        EXPECT_FALSE(m_window->Backdrop()->isVisible());
        EXPECT_EQ(dynamic_cast<CDlgPreview*>(QApplication::activeModalWidget()), nullptr);
    }
}

TEST_F(PreviewWindow, APasswordWithAtSignsStillPlays)
{
    LogIn(kAtCamera, QStringLiteral("p@ss@"));
    bool played = false;
    PreviewAnswerer answerer([&](CDlgPreview* preview) {
        EXPECT_EQ(preview->StreamUrl(), "zoxa://admin:p@@ss@@@127.1.0.10:9602/mode=real&idc=1&ids=1");
        ZYPanelView* view = ViewIn(preview->VideoArea());
        played = view != nullptr && WaitFor([view] { return view->FramesDrawn() >= 1; });
        QTest::mouseClick(preview->ExitButton(), Qt::LeftButton);
    });
    Panel()->PreviewDevice(RowOfMac(kAtCamera), CDlgDevInfo::kMainStream);
    EXPECT_EQ(answerer.Count(), 1);
    EXPECT_TRUE(played);
}

TEST_F(PreviewWindow, TheCaptionBandMaximisesToTheWorkAreaAndRestores)
{
    LogIn(kCamera);
    PreviewAnswerer answerer([&](CDlgPreview* preview) {
        const QRect start = preview->geometry();
        // Below the band: neither maximise nor drag.
        QTest::mouseDClick(preview, Qt::LeftButton, Qt::NoModifier,
                           QPoint(200, CDlgPreview::kBandHeight + 1));
        EXPECT_FALSE(preview->IsMaximized());
        EXPECT_EQ(preview->geometry(), start);

        QTest::mouseDClick(preview, Qt::LeftButton, Qt::NoModifier, QPoint(200, CDlgPreview::kBandHeight));
        EXPECT_TRUE(preview->IsMaximized());
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(preview->geometry(), screen->availableGeometry());
        // The video follows the new area.
        EXPECT_EQ(preview->VideoArea()->size(),
                  QSize(preview->width(), preview->height() - CDlgPreview::kBandHeight));
        QWidget* host = preview->VideoArea()->findChild<QWidget*>(QStringLiteral("ZYPanelHost"));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->size(), preview->VideoArea()->size());
        EXPECT_EQ(preview->ExitButton()->geometry(), QRect(preview->width() - 26, 4, 20, 20));

        QTest::mouseClick(preview->MaximizeButton(), Qt::LeftButton);
        EXPECT_FALSE(preview->IsMaximized());
        EXPECT_EQ(preview->geometry(), start);
        EXPECT_EQ(host->size(), preview->VideoArea()->size());
        QTest::mouseClick(preview->ExitButton(), Qt::LeftButton);
    });
    Panel()->PreviewDevice(RowOfMac(kCamera), CDlgDevInfo::kSubStream);
    EXPECT_EQ(answerer.Count(), 1);
}

// The mean brightness of what a widget shows, 0 to 255.
double Brightness(QWidget* widget)
{
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += qGray(picture.pixel(x, y));
    return picture.isNull() ? 0 : sum / (picture.width() * picture.height());
}

TEST_F(PreviewWindow, APreviewWhosePasswordIsRefusedStopsAndSaysWhy)
{
    // The camera locks its user after two wrong passwords. While its preview plays, another client
    // changes the password and the camera restarts: the preview's next login is refused.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.lockAfter = 2; });
    LogIn(kCamera);
    PreviewAnswerer answerer([&](CDlgPreview* preview) {
        ZYPanelView* view = ViewIn(preview->VideoArea());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor([view] { return view->FramesDrawn() >= 3; }));
        EXPECT_TRUE(WaitFor([preview] { return preview->StreamStateLabel()->isHidden(); }, 2000))
            << "a playing stream says nothing";
        const double live = Brightness(view);

        m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.findUser("admin")->password = "N3w-pass"; });
        m_simulator->endSessions(0);
        // It says that it is reaching the camera again, then why it stopped.
        EXPECT_TRUE(WaitFor([preview] { return preview->StreamStateLabel()->text() == Lang("Connecting"); }, 5000));
        const QString refused = CDlgDevInfo::LoginFailureText(SDK_LOGIN_WRONG_PASSWORD);
        EXPECT_TRUE(WaitFor([&] { return preview->StreamStateLabel()->text() == refused; }, 10000));
        EXPECT_TRUE(preview->StreamStateLabel()->isVisible());
        EXPECT_EQ(view->State(), ZY_VIEW_REFUSED);
        EXPECT_LT(Brightness(view), live * 0.6) << "the last picture still looks live";
        const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        if (!folder.isEmpty())
            preview->grab().save(folder + QStringLiteral("/preview-refused.png"));
        // The preview tries no more: the camera saw the refused password once, and its user is
        // not locked.
        WaitFor([] { return false; }, 2500);
        const auto camera = m_simulator->snapshot(0);
        EXPECT_EQ(camera.failedLogins.count("admin") ? camera.failedLogins.at("admin") : 0, 1);
        QTest::mouseClick(preview->ExitButton(), Qt::LeftButton);
    });
    Panel()->PreviewDevice(RowOfMac(kCamera), CDlgDevInfo::kMainStream);
    EXPECT_EQ(answerer.Count(), 1);

    // The list's login kept the refused password: it ends, the row says why, and the next preview
    // asks for the password instead of offering the refused one again.
    Panel()->EndRefusedLogins();
    const int row = RowOfMac(kCamera);
    EXPECT_EQ(Panel()->RecordAt(row)->loggedIn, 0);
    EXPECT_EQ(List()->topLevelItem(row)->text(CDlgDevInfo::kLoginStateColumn), Lang("info.login_password_err"));
    int prompts = 0;
    QTimer prompt;
    prompt.setInterval(10);
    QObject::connect(&prompt, &QTimer::timeout, [&] {
        auto* login = dynamic_cast<CDlgLoginLocal*>(QApplication::activeModalWidget());
        if (login == nullptr || !login->isVisible())
            return;
        ++prompts;
        login->reject();
    });
    prompt.start();
    Panel()->PreviewDevice(row, CDlgDevInfo::kMainStream);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(answerer.Count(), 1);
    const auto camera = m_simulator->snapshot(0);
    EXPECT_EQ(camera.failedLogins.count("admin") ? camera.failedLogins.at("admin") : 0, 1);
}

TEST_F(PreviewWindow, ALoginThatFailsOpensNoPreview)
{
    PreviewAnswerer answerer([](CDlgPreview* preview) { preview->OnBnClickedExit(); });
    // The prompt is answered with a wrong password.
    QTimer prompt;
    prompt.setInterval(10);
    QObject::connect(&prompt, &QTimer::timeout, [] {
        auto* login = dynamic_cast<CDlgLoginLocal*>(QApplication::activeModalWidget());
        if (login == nullptr || !login->isVisible())
            return;
        login->PasswordEdit()->setText(QStringLiteral("nope"));
        QTest::mouseClick(login->OkButton(), Qt::LeftButton);
    });
    prompt.start();
    CDlgTip::setNextAnswer(1);
    Panel()->PreviewDevice(RowOfMac(kCamera), CDlgDevInfo::kMainStream);
    EXPECT_EQ(answerer.Count(), 0);
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CDlgDevInfo::LoginFailureText(SDK_LOGIN_WRONG_PASSWORD));
}

TEST_F(PreviewWindow, ADoubleClickPlaysTheMainStreamInThePanelsHiddenArea)
{
    m_window->Backdrop()->show();
    const int row = RowOfMac(kCamera);
    const QPoint point = List()->visualItemRect(List()->topLevelItem(row)).center();
    // A double click is a click and a second press that the system reports as a double click.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The backdrop goes, the device is logged in with the panel's fields, the view opens.
    EXPECT_FALSE(m_window->Backdrop()->isVisible());
    EXPECT_EQ(Cell(row, 13), Lang("tx.Logined"));
    EXPECT_EQ(Panel()->PreviewUrl(), "zoxa://admin:zeduv@127.1.0.9:9601/mode=real&idc=1&ids=1");
    EXPECT_FALSE(Panel()->PreviewArea()->isVisible());
    ZYPanelView* view = ViewIn(Panel()->PreviewArea());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsOpen());

    // A device that refuses the panel's password: the failure text, the view stays closed.
    Panel()->PasswordEdit()->setText(QStringLiteral("wrong"));
    CDlgTip::setNextAnswer(1);
    Panel()->OnNMDblclkList(RowOfMac(kAtCamera));
    EXPECT_FALSE(view->IsOpen());
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CDlgDevInfo::LoginFailureText(SDK_LOGIN_WRONG_PASSWORD));
}

} // namespace
