/*
 * Tests the pan-tilt buttons and dialog. A CPtzButton on its own, owned by a recorder, must report
 * its command with stop 0 on press and stop 1 on release. It must take the release through Qt's
 * mouse grab even off the button, treat a double click as a further press, drop a press on focus
 * loss without a stop, and send nothing without an owner. The dialog runs on a simulated camera
 * through SimulatorFixture: each button must reach the device as a start and a stop with its
 * parameters, the preset button must store the chosen number and name, and the configuration reads
 * must fail without a session.
 */
#include "CDlgPTZControl.h"
#include "CPtzButton.h"
#include "CZYPtzAdvCfg.h"
#include "PtzCommandTarget.h"
#include "SimulatorFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <array>
#include <vector>

namespace {

using Command = std::array<int, 5>; // command, channel, param1, param2, stop

// Records what a button reports, for the button's own behaviour without a device.
class RecordingTarget final : public PtzCommandTarget
{
public:
    // Records the command and stop flag of each call in order, and reports success every time.
    bool PtzControl(int command, int stop) override
    {
        calls.push_back({command, stop});
        return true;
    }
    std::vector<std::array<int, 2>> calls;
};

class PtzButtonTest : public ::testing::Test
{
protected:
    // The window must be shown and exposed before any test runs, because Press and Release send
    // their events through its windowHandle().
    void SetUp() override
    {
        m_window.resize(300, 200);
        m_button = new CPtzButton(&m_window);
        m_button->setGeometry(10, 10, 80, 30);
        m_button->SetCommand(ZY_PTZ_LEFT);
        m_button->SetOwner(&m_target);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    // Presses and releases through the window, as the platform delivers them, so that Qt's grab
    // decides which widget gets the release.
    void Press(QPoint inWindow) { QTest::mousePress(m_window.windowHandle(), Qt::LeftButton, {}, inWindow); }
    void Release(QPoint inWindow)
    {
        QTest::mouseRelease(m_window.windowHandle(), Qt::LeftButton, {}, inWindow);
    }

    QWidget m_window;
    CPtzButton* m_button = nullptr;
    RecordingTarget m_target;
};

TEST_F(PtzButtonTest, PressStartsAndReleaseStopsAlsoOutsideTheButton)
{
    Press({20, 20});
    EXPECT_TRUE(m_button->Pressed());
    EXPECT_TRUE(m_button->isDown());
    // Moves the held pointer out of the button; the grab keeps the button as the receiver.
    QTest::mouseMove(m_window.windowHandle(), {200, 150});
    Release({200, 150});
    EXPECT_FALSE(m_button->Pressed());
    EXPECT_FALSE(m_button->isDown());
    // One start (stop 0) on the press and one stop (stop 1) on the release outside the button.
    EXPECT_EQ(m_target.calls, (std::vector<std::array<int, 2>>{{ZY_PTZ_LEFT, 0}, {ZY_PTZ_LEFT, 1}}));
}

TEST_F(PtzButtonTest, DoubleClickIsASecondPress)
{
    // The events in the order the platform delivers a double click.
    const QPointF at(5, 5);
    const QPointF global = m_button->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // A release carries no held buttons, while a press or a double click carries the left
        // button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(m_button, &event);
    }
    // Press, release, then the double click taken as a press, then the final release: two
    // start-stop pairs.
    EXPECT_EQ(m_target.calls, (std::vector<std::array<int, 2>>{
                                  {ZY_PTZ_LEFT, 0}, {ZY_PTZ_LEFT, 1}, {ZY_PTZ_LEFT, 0}, {ZY_PTZ_LEFT, 1}}));
}

TEST_F(PtzButtonTest, FocusLossDropsThePressWithoutAStop)
{
    auto* other = new QLineEdit(&m_window);
    other->setGeometry(10, 100, 80, 24);
    other->show();
    Press({20, 20});
    m_button->setFocus();
    other->setFocus();
    // A focus-out arriving in the middle of a press must clear both the button's own pressed flag
    // and its drawn down state.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(m_button, &focusOut);
    EXPECT_FALSE(m_button->Pressed());
    EXPECT_FALSE(m_button->isDown());
    Release({200, 150});
    // The release after the focus loss adds no stop, so only the press's start was sent.
    EXPECT_EQ(m_target.calls, (std::vector<std::array<int, 2>>{{ZY_PTZ_LEFT, 0}}));
}

TEST_F(PtzButtonTest, ButtonWithoutOwnerPushesButSendsNothing)
{
    // Without an owner the button still looks pushed and then released, but no call is made.
    m_button->SetOwner(nullptr);
    Press({20, 20});
    EXPECT_TRUE(m_button->isDown());
    Release({20, 20});
    EXPECT_FALSE(m_button->isDown());
    EXPECT_TRUE(m_target.calls.empty());
}

class PtzDialogTest : public SimulatorFixture
{
};

TEST_F(PtzDialogTest, EveryButtonSendsStartAndStopWithItsParameters)
{
    const ZYHANDLE session = Open(kCameraIp);
    CDlgPTZControl dialog(nullptr, session);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Combo index 11 selects preset 12, which the goto-preset button carries as its second
    // parameter.
    dialog.PresetCombo()->setCurrentIndex(11);

    std::vector<Command> expected;
    for (int i = 0; i < CDlgPTZControl::kButtonCount; ++i) {
        CPtzButton* button = dialog.Button(i);
        const QPoint centre = button->geometry().center();
        QTest::mousePress(dialog.windowHandle(), Qt::LeftButton, {}, centre);
        // Released far off the button: the grab still brings the release to it.
        QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, {}, {1, 1});
        const int command = button->Command();
        // Diagonal commands carry the default speed in param1 as well, and all other commands
        // carry 0 there. param2 is the default speed, except for goto preset, which carries the
        // preset number. The channel is always 0.
        const bool diagonal = command >= ZY_PTZ_UP_LEFT && command <= ZY_PTZ_DOWN_RIGHT;
        const int param1 = diagonal ? CDlgPTZControl::kDefaultSpeed : 0;
        const int param2 = command == ZY_PTZ_GOTO_PRESET ? 12 : CDlgPTZControl::kDefaultSpeed;
        expected.push_back({command, 0, param1, param2, 0});
        expected.push_back({command, 0, param1, param2, 1});
    }
    // The simulated device keeps every command in arrival order, so the list must match button by
    // button.
    EXPECT_EQ(Device(0).zy.ptzCommands, expected);
}

TEST_F(PtzDialogTest, SetPresetStoresTheNumberAndName)
{
    const ZYHANDLE session = Open(kCameraIp);
    CDlgPTZControl dialog(nullptr, session);
    // Index 39 is stored as preset number 40, the index counted from 1.
    dialog.PresetCombo()->setCurrentIndex(39);
    dialog.PresetNameEdit()->setText(QStringLiteral("Gate 门"));
    QTest::mouseClick(dialog.SetPresetButton(), Qt::LeftButton);

    bool found = false;
    for (const CZYPtzPresetPoint& point : Device(0).zy.presets.m_presets) {
        if (point.preset_num() != 40)
            continue;
        found = true;
        EXPECT_EQ(point.preset_name(), "Gate 门");
        // The stored point also carries speed 5, dwell time 5 and tour 0.
        EXPECT_EQ(point.speed(), 5);
        EXPECT_EQ(point.dwell_time(), 5);
        EXPECT_EQ(point.tour_index(), 0);
    }
    EXPECT_TRUE(found);
}

TEST_F(PtzDialogTest, ReadsBothPartsOfTheConfiguration)
{
    const ZYHANDLE session = Open(kCameraIp);
    CDlgPTZControl dialog(nullptr, session);
    CZYPtzAdvCfg advanced;
    ASSERT_TRUE(dialog.GetPtzConfig(2, advanced));
    EXPECT_EQ(advanced.m_preset.coPreset_info_size(), 2) << "the camera stores two presets";
    CZYPtzAdvCfg presetsOnly;
    ASSERT_TRUE(dialog.GetPtzConfig(1, presetsOnly));
    EXPECT_EQ(presetsOnly.m_preset.coPreset_info_size(), 2);
    // A dialog with session 0 refuses both the configuration read and a PTZ command.
    CDlgPTZControl closed(nullptr, 0);
    EXPECT_FALSE(closed.GetPtzConfig(2, advanced)) << "no session";
    EXPECT_FALSE(closed.PtzControl(ZY_PTZ_UP, 0));
}

} // namespace
