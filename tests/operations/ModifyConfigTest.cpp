/*
 * Tests the batch channel name and resolution dialog. Two table-driven tests pin the pure text
 * rules in ModifyConfigText. The fixture tests parse a four-device fleet, serve it from a loopback
 * Simulator and run the dialog over device URLs. Each test then reads the devices' state back
 * through snapshots, and failure boxes are caught in m_boxes rather than shown.
 */
#include "CZYUrl.h"
#include "DlgmModifyConfig.h"
#include "FleetFile.h"
#include "ModifyConfigText.h"
#include "Simulator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The batch channel name and resolution dialog: its two text rules, and its run over devices of
// a simulated fleet on loopback.
namespace {

TEST(ModifyConfigTextTest, NameIsCutToThirtyTwoUtf8Bytes)
{
    struct Case
    {
        QString name;
        QString expected;
    };
    // U+901A takes three bytes in UTF-8, so ten of them make 30 bytes.
    const QString ten3 = QString(10, QChar(0x901A));
    // The cut keeps whole characters only. "abc" plus ten wide characters is 33 bytes, and
    // dropping the last one leaves 30. The case built from eight x's plus seven repeats is 36
    // bytes and loses one repeat to reach 32. An empty name stays empty.
    const Case cases[] = {
        {QString(33, QLatin1Char('a')), QString(32, QLatin1Char('a'))},
        {QString(32, QLatin1Char('a')), QString(32, QLatin1Char('a'))},
        {ten3 + QChar(0x901A), ten3},                               // 33 bytes -> 30
        {QStringLiteral("ab") + ten3, QStringLiteral("ab") + ten3}, // 32 bytes pass
        {QStringLiteral("abc") + ten3, QStringLiteral("abc") + QString(9, QChar(0x901A))},
        {QString(8, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(7),
         QString(8, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(6)}, // 36 -> 32
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModifyConfigText::LimitName(c.name), c.expected) << c.name.toStdString();
}

TEST(ModifyConfigTextTest, ResolutionTextGivesWidthAndHeight)
{
    struct Case
    {
        const char* text;
        int width;
        int height;
    };
    // The cases pin the parser's rules. A lone number is used for both width and height ("720"
    // gives 720x720). A leading minus is kept and trailing text is ignored ("-5*7x" gives -5 and
    // 7). A missing side reads as 0. Spaces around the numbers are skipped, but a leading "("
    // gives 0 and 0.
    const Case cases[] = {
        {"1280*720(720p)", 1280, 720},
        {"1280*720", 1280, 720},
        {"720", 720, 720},
        {"1920*1080(1080p)", 1920, 1080},
        {"abc", 0, 0},
        {"-5*7x", -5, 7},
        {"*480", 0, 480},
        {"(1280*720)", 0, 0},
        {" 640 * 360", 640, 360},
    };
    for (const Case& c : cases) {
        const ModifyConfigText::Size size = ModifyConfigText::ParseResolution(QString::fromUtf8(c.text));
        EXPECT_EQ(size.width, c.width) << c.text;
        EXPECT_EQ(size.height, c.height) << c.text;
    }
}

// The first two devices behave normally. The third refuses command 103 and the fourth refuses
// command 15, which gives the read failures below. In snapshot order the devices are indexes 0 to
// 3: .8.1, .8.3, .8.4, .8.5.
const std::string kCameraFleet = R"(
[device]
mac = 02:4B:44:00:08:01
ip = 127.0.8.1
user = admin admin123
[device]
mac = 02:4B:44:00:08:03
ip = 127.0.8.3
user = admin admin123
[device]
mac = 02:4B:44:00:08:04
ip = 127.0.8.4
user = admin admin123
refuse_commands = 103
[device]
mac = 02:4B:44:00:08:05
ip = 127.0.8.5
user = admin admin123
refuse_commands = 15
)";

class ModifyConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<kestrel::devsim::DeviceState> devices;
        std::string error;
        ASSERT_TRUE(kestrel::devsim::FleetFile::parse(kCameraFleet, devices, error)) << error;
        m_simulator = std::make_unique<kestrel::devsim::Simulator>(std::move(devices));
        ASSERT_TRUE(m_simulator->start(error)) << error;
    }
    // Stops the simulator's loopback service after every test.
    void TearDown() override { m_simulator->stop(); }

    static QString Url(const char* ip, const char* password = "admin123")
    {
        return QString::fromStdString(CZYUrl::Compose("admin", password, ip, 9600, "mode=real&idc=1&ids=1"));
    }
    std::unique_ptr<DlgmModifyConfig> Dialog(const QStringList& urls)
    {
        auto dialog = std::make_unique<DlgmModifyConfig>(nullptr, urls);
        // Failure texts are collected instead of being shown in a box, so the run cannot stop on a
        // modal dialog.
        dialog->SetFailureBox([this](QWidget*, const QString& text) { m_boxes << text; });
        return dialog;
    }
    kestrel::devsim::DeviceState Device(std::size_t i) const { return m_simulator->snapshot(i); }
    std::string Name(std::size_t i) const
    {
        // An empty name stands for a device without any OSD entries.
        return Device(i).zy.osd.empty() ? "" : Device(i).zy.osd[0].GetOSDName();
    }
    CZYSize MainSize(std::size_t i) const
    {
        // A default size stands for a device without any codec entries.
        return Device(i).zy.codec.empty() ? CZYSize() : Device(i).zy.codec[0].GetCurReType(1).GetZYSize();
    }

    std::unique_ptr<kestrel::devsim::Simulator> m_simulator;
    QStringList m_boxes;
};

TEST_F(ModifyConfigTest, OpensWithItsFixedTextsAndDefaults)
{
    auto dialog = Dialog({});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改配置"));
    EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("CAM 1"));
    ASSERT_EQ(dialog->ResolutionBox()->count(), 3);
    EXPECT_EQ(dialog->ResolutionBox()->itemText(2), QStringLiteral("1280*720(720p)"));
    EXPECT_EQ(dialog->ResolutionBox()->currentIndex(), 0);
    EXPECT_EQ(dialog->ModifyButton()->text(), QStringLiteral("修改"));
    // Typing a 33rd character into the edit takes it out again, caret at the end.
    dialog->NameEdit()->setText(QString(31, QLatin1Char('n')));
    dialog->show();
    dialog->NameEdit()->setFocus();
    dialog->NameEdit()->end(false);
    QTest::keyClicks(dialog->NameEdit(), QStringLiteral("xy"));
    EXPECT_EQ(dialog->NameEdit()->text(), QString(31, QLatin1Char('n')) + QLatin1Char('x'));
    EXPECT_EQ(dialog->NameEdit()->cursorPosition(), 32);
}

TEST_F(ModifyConfigTest, StopsAtTheFirstDeviceThatCannotBeOpened)
{
    // The second and third URLs both point at index 1. Its write count of zero therefore shows
    // that the third URL, the one with the right password, was never tried after the wrong
    // password failed.
    auto dialog = Dialog({Url("127.0.8.1"), Url("127.0.8.3", "wrong"), Url("127.0.8.3")});
    dialog->NameEdit()->setText(QStringLiteral("Gate"));
    dialog->ResolutionBox()->setCurrentIndex(2);
    const CZYSize before = MainSize(1);
    QTest::mouseClick(dialog->ModifyButton(), Qt::LeftButton);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("修改失败！")});
    EXPECT_EQ(Name(0), "Gate");
    EXPECT_TRUE(MainSize(0) == CZYSize(1280, 720));
    EXPECT_EQ(Device(1).zy.writeCount, 0) << "the third device is not touched";
    EXPECT_NE(Name(1), "Gate");
    EXPECT_TRUE(MainSize(1) == before);
}

TEST_F(ModifyConfigTest, ADeviceWhoseReadFailsIsNotWritten)
{
    auto dialog = Dialog({Url("127.0.8.4"), Url("127.0.8.5"), Url("127.0.8.1")});
    dialog->NameEdit()->setText(QStringLiteral("Yard"));
    // Sets the resolution through the edit text rather than by picking a list entry.
    dialog->ResolutionBox()->setEditText(QStringLiteral("1280*720"));
    const DlgmModifyConfig::RunResult result = dialog->OnModify();
    // Read failures do not raise a box and do not stop the run; only the third URL gets written.
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_FALSE(result.openFailed);
    EXPECT_EQ(result.readFailures, 2);
    EXPECT_EQ(result.written, 1);
    // Neither device gets anything: no name over an unread OSD, no encoding from another device.
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(Device(i).zy.writeCount, 0) << i;
        EXPECT_NE(Name(i), "Yard") << i;
        EXPECT_FALSE(MainSize(i) == CZYSize(1280, 720)) << i;
    }
    // The device after them is changed as usual.
    EXPECT_EQ(Name(0), "Yard");
    EXPECT_TRUE(MainSize(0) == CZYSize(1280, 720));
}

TEST_F(ModifyConfigTest, NameFlagClearKeepsTheNameButStillWrites)
{
    // prepare runs before the flag is cleared, so the OSD entry exists when its name flag is
    // switched off.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) {
        d.zy.prepare(d);
        d.zy.osd[0].m_bNameValid = false;
    });
    const std::string before = Name(0);
    auto dialog = Dialog({Url("127.0.8.1")});
    dialog->NameEdit()->setText(QStringLiteral("Lobby"));
    dialog->OnModify();
    EXPECT_EQ(Name(0), before);
    // Even though the name is kept, both the OSD and the encoding are written, and the first OSD
    // element is expected to be shown.
    EXPECT_EQ(Device(0).zy.writeCount, 2) << "OSD and encoding both written back";
    EXPECT_EQ(Device(0).zy.osd[0].m_elements[0].m_nShow, 1);
}

} // namespace
