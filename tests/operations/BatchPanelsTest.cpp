/*
 * Tests the batch page's panels one by one. For the password panel, it covers the keystroke
 * filter, the length limit, the match check and the reset on hiding. For the ports panel, it
 * covers clamping, refusal of equal ports and the reset on hiding. For the upgrade, configuration
 * and reboot panels, it covers the order of their checks, with the file dialog replaced through
 * BatchFileDialog::SetChooserForTests. Each step clears the shown-message list and queues CDlgTip
 * answers, so its expectations count only its own boxes.
 */
#include "BatchFileDialog.h"
#include "BatchPageFixture.h"
#include "CDlgConfiguration.h"
#include "CDlgModifyPassword.h"
#include "CDlgModifyPort.h"
#include "CDlgReboot.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CxSkinButton.h"
#include "Language.h"

#include <QLineEdit>
#include <QTest>

namespace {

using BatchPanels = BatchPageFixture;

// The translated text with "%s" replaced by the refused character, as the password panel's error
// box shows it.
QString IllegalCharText(const QString& character)
{
    QString text = CLanguage::Text("strContainIllegalChar");
    return text.replace(QStringLiteral("%s"), character);
}

TEST_F(BatchPanels, PasswordKeystrokesAreFilteredAndTheEntriesMustMatch)
{
    OpenBatch();
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPassword), Qt::LeftButton);
    CDlgModifyPassword* panel = Page()->PasswordPanel();
    EXPECT_EQ(panel->NewEdit()->echoMode(), QLineEdit::Password);

    // A blank, then a non-ASCII letter, typed last: a box naming it, the whole edit emptied.
    const struct
    {
        QString typed;
        QString named;
    } refused[] = {{QStringLiteral("abc"), QStringLiteral(" ")}, {QStringLiteral("ab"), QStringLiteral("é")}};
    // The ASCII letters typed first show nothing. Inserting the blank or "é" then shows one error
    // box naming that character and empties the whole edit, not just the refused character.
    for (const auto& entry : refused) {
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1);
        QTest::keyClicks(panel->NewEdit(), entry.typed);
        EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
        panel->NewEdit()->insert(entry.named);
        ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
        EXPECT_EQ(CDlgTip::shownMessages().first().text, IllegalCharText(entry.named));
        EXPECT_EQ(CDlgTip::shownMessages().first().style, CDlgTip::kStyleError);
        EXPECT_TRUE(panel->NewEdit()->text().isEmpty());
    }

    // A 70-character paste keeps its first 64 characters, caret at the end.
    const QString seventy = QString(QStringLiteral("Ab1!")).repeated(18).left(70);
    panel->NewEdit()->setFocus();
    panel->NewEdit()->insert(seventy);
    EXPECT_EQ(panel->NewEdit()->text(), seventy.left(64));
    EXPECT_EQ(panel->NewEdit()->cursorPosition(), 64);

    // New and confirm differing in the case of one letter.
    CDlgTip::clearShownMessages();
    // The comparison is case-sensitive. The result is a warning, and the new entry is kept for
    // correction.
    panel->NewEdit()->setText(QStringLiteral("Secret9!"));
    panel->ConfirmEdit()->setText(QStringLiteral("secret9!"));
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CLanguage::Text("info.two_pas_inconsistent"));
    EXPECT_EQ(CDlgTip::shownMessages().first().style, CDlgTip::kStyleWarning);
    EXPECT_EQ(panel->NewEdit()->text(), QStringLiteral("Secret9!"));

    // Empty new and confirm pass the match; a refused confirmation sends nothing.
    CDlgTip::clearShownMessages();
    panel->NewEdit()->clear();
    panel->ConfirmEdit()->clear();
    // Answer 2 refuses. The empty entries got past the match check, since the confirmation box was
    // reached.
    CDlgTip::setNextAnswer(2);
    panel->OnBnClickedModify();
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CLanguage::Text("msg.Ensure_modify_password"));
    EXPECT_TRUE(CDlgTip::shownMessages().first().twoButtons);

    // Switching panels empties the three edits and keeps the rule text.
    panel->OldEdit()->setText(QStringLiteral("zeduv"));
    panel->SetRuleText(QStringLiteral("rule"));
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPassword), Qt::LeftButton);
    EXPECT_TRUE(panel->OldEdit()->text().isEmpty());
    EXPECT_EQ(panel->RuleText(), QStringLiteral("rule"));
}

TEST_F(BatchPanels, PortsAreClampedDifferentAndResetWhenHidden)
{
    // The configuration holds values out of range. The panel shows 80 for an HTTP port above 65535
    // and 34567 for a negative TCP port, while the valid RTSP port is used as written.
    m_folder.WriteConfig("DEFAULT_CFG", "Http_port", "70000");
    m_folder.WriteConfig("DEFAULT_CFG", "Tcp_port", "-5");
    m_folder.WriteConfig("DEFAULT_CFG", "Rtsp_port", "8554");
    OpenBatch();
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
    CDlgModifyPort* panel = Page()->PortsPanel();
    EXPECT_EQ(panel->HttpEdit()->text(), QStringLiteral("80"));
    EXPECT_EQ(panel->TcpEdit()->text(), QStringLiteral("34567"));
    EXPECT_EQ(panel->RtspEdit()->text(), QStringLiteral("8554"));

    // Typing 70000 over a selection stops at 65535, and clearing the edit gives 1, so the edit
    // stays within 1 to 65535.
    panel->HttpEdit()->selectAll();
    QTest::keyClicks(panel->HttpEdit(), QStringLiteral("70000"));
    EXPECT_EQ(panel->HttpEdit()->text(), QStringLiteral("65535"));
    panel->HttpEdit()->clear();
    EXPECT_EQ(panel->HttpEdit()->text(), QStringLiteral("1"));

    const struct
    {
        const char* http;
        const char* tcp;
        const char* rtsp;
    } same[] = {{"80", "80", "554"}, {"80", "8000", "80"}, {"80", "554", "554"}};
    Check({kMac1});
    for (const auto& ports : same) {
        CDlgTip::clearShownMessages();
        panel->HttpEdit()->setText(QString::fromLatin1(ports.http));
        panel->TcpEdit()->setText(QString::fromLatin1(ports.tcp));
        panel->RtspEdit()->setText(QString::fromLatin1(ports.rtsp));
        CDlgTip::setNextAnswer(1);
        QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);
        ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
        EXPECT_EQ(CDlgTip::shownMessages().first().text, CLanguage::Text("info.Port_set_error_same"));
        EXPECT_EQ(CDlgTip::shownMessages().first().style, CDlgTip::kStyleWarning);
    }
    // The first device kept its fleet TCP port 9621 and was never rebooted.
    EXPECT_EQ(Device(kMac1).tcpPort, 9621);
    EXPECT_EQ(Device(kMac1).rebootCount, 0);

    // Hiding the panel and showing it again brings back the configured values in place of the
    // typed ones.
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelReboot), Qt::LeftButton);
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
    EXPECT_EQ(panel->HttpEdit()->text(), QStringLiteral("80"));
    EXPECT_EQ(panel->RtspEdit()->text(), QStringLiteral("8554"));
}

TEST_F(BatchPanels, UpgradeAndConfigurationPanelsCheckTheirFileFirst)
{
    OpenBatch();
    CDlgUpgrade* upgrade = Page()->UpgradePanel();
    // The path is read-only, so only Browse fills it.
    EXPECT_TRUE(upgrade->PathEdit()->isReadOnly());
    // The hidden test controls never show.
    int hiddenEdits = 0;
    for (QLineEdit* edit : upgrade->findChildren<QLineEdit*>())
        hiddenEdits += edit->isVisible() ? 0 : 1;
    EXPECT_EQ(hiddenEdits, 2);

    // An upgrade with no file shows one box that asks for a file.
    CDlgTip::setNextAnswer(1);
    upgrade->OnBnClickedUpgrade();
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CLanguage::Text("info.select_upgrade_file"));

    // Browse: the three types in order, then the folder of the chosen file.
    QStringList seenFilters;
    QString seenFolder = QStringLiteral("<none>");
    BatchFileDialog::SetChooserForTests([&](const QString& folder, const QStringList& filters) {
        seenFolder = folder;
        seenFilters = filters;
        return QStringLiteral("/srv/firmware/v2/cam.upf");
    });
    QTest::mouseClick(upgrade->BrowseButton(), Qt::LeftButton);
    EXPECT_TRUE(seenFolder.isEmpty());
    EXPECT_EQ(seenFilters, Texts({"upf Files (*.upf)", "bin Files (*.bin)", "All Files (*)"}));
    EXPECT_EQ(upgrade->PathEdit()->text(), QStringLiteral("/srv/firmware/v2/cam.upf"));
    QTest::mouseClick(upgrade->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(seenFolder, QStringLiteral("/srv/firmware/v2"));

    CDlgConfiguration* configuration = Page()->ConfigurationPanel();
    CDlgTip::clearShownMessages();
    // The file test comes before the busy test.
    Page()->m_bRebootBusy = true;
    CDlgTip::setNextAnswer(1);
    configuration->OnBnClickedImportConfig();
    Page()->m_bRebootBusy = false;
    // Only the missing-file warning appears, so the busy refusal is never reached.
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CLanguage::Text("info.select_updata_config_file"));
    EXPECT_EQ(CDlgTip::shownMessages().first().style, CDlgTip::kStyleWarning);
    BatchFileDialog::SetChooserForTests([&](const QString& folder, const QStringList& filters) {
        seenFolder = folder;
        seenFilters = filters;
        return QStringLiteral("/srv/sets/site.coi");
    });
    QTest::mouseClick(configuration->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(seenFilters, Texts({"coi Files (*.coi)"}));
    EXPECT_EQ(configuration->ImportPath(), "/srv/sets/site.coi");
    // A cancelled dialog changes nothing.
    BatchFileDialog::SetChooserForTests([](const QString&, const QStringList&) { return QString(); });
    QTest::mouseClick(configuration->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(configuration->PathEdit()->text(), QStringLiteral("/srv/sets/site.coi"));
    // The choosers above capture this test's locals by reference; they are replaced with nullptr
    // before those locals go out of scope.
    BatchFileDialog::SetChooserForTests(nullptr);

    // Defaults with nothing checked: the selection box before any busy test.
    CDlgTip::clearShownMessages();
    // The port busy flag is set, yet the only box is the selection one.
    Page()->m_bPortBusy = true;
    CDlgTip::setNextAnswer(1);
    configuration->OnBnClickedDefaultSetting();
    Page()->m_bPortBusy = false;
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CLanguage::Text("msg.Sel_dev_first"));

    // Reboot with nothing checked asks first; the page then reports the missing selection.
    CDlgTip::clearShownMessages();
    // The first answer accepts the reboot confirmation; the second dismisses the selection box.
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    Page()->RebootPanel()->OnBnClickedOk();
    ASSERT_EQ(CDlgTip::shownMessages().size(), 2);
    EXPECT_EQ(CDlgTip::shownMessages().at(0).text, CLanguage::Text("msg.Ensure_reboot"));
    EXPECT_EQ(CDlgTip::shownMessages().at(1).text, CLanguage::Text("msg.Sel_dev_first"));
    // No job started, so the page is idle.
    EXPECT_FALSE(Page()->IsBusy());

    // Enter and Escape do nothing on a panel.
    QTest::keyClick(configuration, Qt::Key_Return);
    QTest::keyClick(configuration, Qt::Key_Escape);
    EXPECT_TRUE(Page()->isVisible());
}

} // namespace
