/*
 * Drives the point-search dialog against a real Workspace. The dialog opens with one subnet's
 * range filled in. It refuses, with a warning tip, a range whose two ends lie in different
 * subnets. For a range inside one subnet it stores both ends in the workspace, posts one
 * start-search message to the main window and stays open. The main window is a recorder linked
 * through the workspace's page links, and CDlgTip's recorded tips and queued answers are static,
 * so SetUp clears them before every test.
 */
#include "CDlgTip.h"
#include "DlgPointSearch.h"
#include "ProgramFolder.h"
#include "UserMessages.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Stands in for the main window: records the messages it takes.
class RecordingWindow final : public QObject, public platform::MessageTarget
{
public:
    // Keeps only the message id; the parameters are dropped and every message is answered with 0.
    platform::LRESULT handleMessage(unsigned message, platform::WPARAM, platform::LPARAM) override
    {
        messages.push_back(message);
        return 0;
    }
    std::vector<unsigned> messages;
};

class PointSearchTest : public ::testing::Test
{
protected:
    // Links the recorder as the main window before any dialog is built, and clears the tips and
    // answers a previous test left behind.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_workspace = std::make_unique<Workspace>(m_folder.Path());
        m_workspace->PageLinks().mainWindow = &m_window;
        CDlgTip::clearShownMessages();
        CDlgTip::clearNextAnswers();
    }

    ProgramFolder m_folder;
    RecordingWindow m_window;
    std::unique_ptr<Workspace> m_workspace;
};

TEST_F(PointSearchTest, PresetsOneSubnet)
{
    DlgPointSearch dialog(nullptr, *m_workspace);
    EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("192.168.12.1"));
    EXPECT_EQ(dialog.EndEdit()->text(), QStringLiteral("192.168.12.255"));
}

TEST_F(PointSearchTest, RangeAcrossTwoSubnetsIsRefused)
{
    DlgPointSearch dialog(nullptr, *m_workspace);
    dialog.StartEdit()->setText(QStringLiteral("192.168.12.1"));
    dialog.EndEdit()->setText(QStringLiteral("192.168.13.9"));
    // Queues the answer the warning tip returns, so the refusal goes through without a user.
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    // Lets any work queued by the click run before the checks.
    QCoreApplication::processEvents();

    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("只能搜索单一网段！"));
    EXPECT_EQ(shown[0].style, CDlgTip::kStyleWarning);
    EXPECT_FALSE(m_workspace->PointSearch());
    EXPECT_TRUE(m_window.messages.empty());
}

TEST_F(PointSearchTest, RangeInOneSubnetStartsARangeSearchAndStaysOpen)
{
    DlgPointSearch dialog(nullptr, *m_workspace);
    dialog.show();
    dialog.StartEdit()->setText(QStringLiteral("192.168.12.1"));
    dialog.EndEdit()->setText(QStringLiteral("192.168.12.255"));
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    QCoreApplication::processEvents();

    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
    EXPECT_TRUE(m_workspace->PointSearch());
    EXPECT_EQ(m_workspace->PointStartIp(), "192.168.12.1");
    EXPECT_EQ(m_workspace->PointEndIp(), "192.168.12.255");
    EXPECT_EQ(m_window.messages, std::vector<unsigned>{WM_USER_START_SEARCH});
    EXPECT_TRUE(dialog.isVisible()) << "Search leaves the dialog open";
    // The click does not finish the dialog, so its result stays at the initial 0.
    EXPECT_EQ(dialog.result(), 0);
}

} // namespace
