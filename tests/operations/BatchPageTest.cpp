/*
 * Tests the batch operations page on the fixture's simulated fleet. It covers how the device tree
 * is built and filtered, the check rules between root and items, item status texts and how a
 * logout clears them, tab switching and layout, refusal of every request while a job flag is set,
 * and retexting after a language change. Tests drive the page by clicks, direct slot calls and
 * platform::SendMessage. They check results through the page's accessors, the simulator's device
 * snapshots and CDlgTip's list of shown boxes.
 */
#include "BatchPageFixture.h"
#include "CDlgConfiguration.h"
#include "CDlgDevInfo.h"
#include "CDlgModifyPassword.h"
#include "CDlgModifyPort.h"
#include "CDlgReboot.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CKestrelDlg.h"
#include "CMyTreeCtrl.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "UserMessages.h"

#include <QLineEdit>
#include <QTest>

namespace {

using BatchPage = BatchPageFixture;

// Collects the texts of the root's direct children in tree order, so a whole list can be compared
// at once.
QStringList ChildTexts(const QTreeWidgetItem* root)
{
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i)
        texts << root->child(i)->text(0);
    return texts;
}

TEST_F(BatchPage, TheTreeFollowsTheSearchAndFindAndAllFilterIt)
{
    OpenBatch();
    QTreeWidgetItem* root = Page()->RootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), CLanguage::Text("tx.Device_list"));
    EXPECT_TRUE(root->isExpanded());
    // Map order: ascending MAC.
    EXPECT_EQ(ChildTexts(root), Texts({"127.1.0.21", "127.1.0.22", "127.1.0.23", "127.1.0.24"}));

    Check({kMac1});
    Page()->FindEdit()->setText(QStringLiteral("0.2"));
    QTest::mouseClick(Page()->FindButton(), Qt::LeftButton);
    // Every device matches: the rebuild drops the check marks, All has nothing to do.
    EXPECT_EQ(Page()->RootItem()->childCount(), 4);
    EXPECT_EQ(ItemOf(kMac1)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(Page()->AllShown());

    // "0.23" matches only 127.1.0.23. AllShown turns false because the tree now lacks devices.
    Page()->FindEdit()->setText(QStringLiteral("0.23"));
    QTest::mouseClick(Page()->FindButton(), Qt::LeftButton);
    EXPECT_EQ(ChildTexts(Page()->RootItem()), Texts({"127.1.0.23"}));
    EXPECT_FALSE(Page()->AllShown());

    // "10.0." appears in no address, so the root is left with no children.
    Page()->FindEdit()->setText(QStringLiteral("10.0."));
    QTest::mouseClick(Page()->FindButton(), Qt::LeftButton);
    EXPECT_EQ(Page()->RootItem()->childCount(), 0);

    // An empty find text changes nothing.
    Page()->FindEdit()->clear();
    QTest::mouseClick(Page()->FindButton(), Qt::LeftButton);
    EXPECT_EQ(Page()->RootItem()->childCount(), 0);

    // All rebuilds from the full list, even after the last find emptied the tree.
    QTest::mouseClick(Page()->AllButton(), Qt::LeftButton);
    EXPECT_EQ(Page()->RootItem()->childCount(), 4);
    EXPECT_TRUE(Page()->AllShown());
    // No find, not even one matching nothing, showed a box.
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

TEST_F(BatchPage, CheckBoxRulesTieTheRootToItsChildren)
{
    OpenBatch();
    QTreeWidgetItem* root = Page()->RootItem();
    // Checking the root checks each child. Unchecking one child unchecks the root but leaves its
    // siblings; checking that child again checks the root again.
    root->setCheckState(0, Qt::Checked);
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_EQ(root->child(i)->checkState(0), Qt::Checked);
    ItemOf(kMac2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(root->checkState(0), Qt::Unchecked);
    EXPECT_EQ(ItemOf(kMac1)->checkState(0), Qt::Checked);
    ItemOf(kMac2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Checked);
    root->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_EQ(root->child(i)->checkState(0), Qt::Unchecked);

    // Clicking an item's text does not tick it; clicking its check box does.
    CMyTreeCtrl* tree = Page()->Tree();
    // A click 10 pixels in from the item's right edge lands on its text, far from the check box.
    const QRect itemRect = tree->visualItemRect(ItemOf(kMac1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(itemRect.right() - 10, itemRect.center().y()));
    EXPECT_EQ(ItemOf(kMac1)->checkState(0), Qt::Unchecked);
    // Each of the four check boxes is clicked once, so all children end up checked and the root
    // follows.
    for (const char* mac : {kMac1, kMac2, kMacOtherPassword, kMacRecorder}) {
        const QRect rect = tree->visualItemRect(ItemOf(mac));
        // The check box sits at the left of the item, after the indentation.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 9, rect.center().y()));
    }
    EXPECT_EQ(ItemOf(kMac1)->checkState(0), Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Checked);
}

TEST_F(BatchPage, StatusTextsAndTheLoggedOutMessage)
{
    OpenBatch();
    QTreeWidgetItem* item = ItemOf(kMac2);
    // The record is read as ItemOf reads it, so the test can set its flag and check it afterwards.
    auto* record = static_cast<DeviceRecord*>(item->data(0, Qt::UserRole).value<void*>());
    // The flag is set by hand; ResetItemTexts must clear it along with the status text.
    record->statusTextChanged = 1;
    Page()->SetItemStatus(item, "tx.fail");
    EXPECT_EQ(item->text(0), StatusText("127.1.0.22", "tx.fail"));
    Page()->ResetItemTexts();
    EXPECT_EQ(item->text(0), QStringLiteral("127.1.0.22"));
    EXPECT_EQ(record->statusTextChanged, 0);

    Page()->SetItemStatus(item, "tx.success");
    // The device list resets the device's login and tells the page.
    DeviceRecord* listed = record;
    // ResetDeviceLogin takes the record's address and the device's row. Its return of 1, together
    // with the item text going back to the bare IP, shows the page was told.
    ASSERT_EQ(Panel()->ResetDeviceLogin(&listed, RowOfMac(kMac2)), 1);
    EXPECT_EQ(item->text(0), QStringLiteral("127.1.0.22"));
    Page()->SetItemStatus(item, "tx.success");
    // The message carries the MAC as a char pointer in WPARAM. For a listed MAC it answers 1 and
    // removes the status from the item.
    EXPECT_EQ(
        platform::SendMessage(Page(), WM_USER_DEVICE_LOGGED_OUT, reinterpret_cast<platform::WPARAM>(kMac2)),
        1);
    EXPECT_EQ(item->text(0), QStringLiteral("127.1.0.22"));
    // A MAC that is not in the tree and a null WPARAM both answer -1.
    EXPECT_EQ(platform::SendMessage(Page(), WM_USER_DEVICE_LOGGED_OUT,
                                    reinterpret_cast<platform::WPARAM>("02:00:00:00:00:00")),
              -1);
    EXPECT_EQ(platform::SendMessage(Page(), WM_USER_DEVICE_LOGGED_OUT, 0), -1);
}

TEST_F(BatchPage, TabButtonsSwitchPanelsAndHighlightTheChosenOne)
{
    OpenBatch();
    // The upgrade panel is current when the page first opens.
    EXPECT_EQ(Page()->CurrentPanelId(), CDlgOperate::kPanelUpgrade);
    EXPECT_TRUE(Page()->UpgradePanel()->isVisible());
    const struct
    {
        int id;
        QWidget* panel;
    } tabs[] = {{CDlgOperate::kPanelPassword, Page()->PasswordPanel()},
                {CDlgOperate::kPanelPorts, Page()->PortsPanel()},
                {CDlgOperate::kPanelConfiguration, Page()->ConfigurationPanel()},
                {CDlgOperate::kPanelReboot, Page()->RebootPanel()},
                {CDlgOperate::kPanelUpgrade, Page()->UpgradePanel()}};
    // For each tab, its panel becomes current and fills PanelRect. Only that panel is visible, and
    // only its button has face mode 1 and white text; the other buttons have face mode 0 and black
    // text.
    for (const auto& tab : tabs) {
        QTest::mouseClick(Page()->TabButton(tab.id), Qt::LeftButton);
        EXPECT_EQ(Page()->CurrentPanelId(), tab.id);
        EXPECT_EQ(Page()->CurrentPanel(), tab.panel);
        EXPECT_EQ(tab.panel->geometry(), Page()->PanelRect());
        for (const auto& other : tabs) {
            EXPECT_EQ(other.panel->isVisible(), other.id == tab.id);
            EXPECT_EQ(Page()->TabButton(other.id)->faceMode(), other.id == tab.id ? 1 : 0);
            EXPECT_EQ(Page()->TabButton(other.id)->TextColor(),
                      other.id == tab.id ? QColor(Qt::white) : QColor(Qt::black));
        }
    }
    // The button for id 0 exists but stays hidden.
    EXPECT_FALSE(Page()->TabButton(0)->isVisible());
    // Layout: panel rectangle and tab column.
    const QSize size = Page()->size();
    // The panel area starts at (448, 90) and keeps a 20-pixel margin to the page's right and
    // bottom edges. For example, a 1000x700 page gives a 532x590 rectangle.
    EXPECT_EQ(Page()->PanelRect(), QRect(448, 90, size.width() - 20 - 448, size.height() - 20 - 90));
    EXPECT_EQ(Page()->TabButton(CDlgOperate::kPanelReboot)->geometry(), QRect(310, 230, 84, 35));
    // The tree is 230 wide at (20, 58). Its height h - 78 puts its bottom at h - 20, matching the
    // panel's bottom margin.
    EXPECT_EQ(Page()->Tree()->geometry(), QRect(20, 58, 230, size.height() - 78));

    // A new window size: the page, its controls and every panel follow.
    m_window->resize(m_window->width() + 100, m_window->height() + 50);
    // The relayout message follows the resize, so the page recomputes its geometry before the
    // checks.
    platform::SendMessage(Page(), WM_USER_RELAYOUT);
    EXPECT_EQ(Page()->size(), size + QSize(100, 50));
    for (const auto& tab : tabs)
        EXPECT_EQ(tab.panel->geometry(), Page()->PanelRect());
    // The panel's width grows by exactly the 100 pixels the window gained.
    EXPECT_EQ(Page()->PanelRect().width(), size.width() + 100 - 20 - 448);
}

TEST_F(BatchPage, WhileAJobRunsEveryOtherRequestIsRefused)
{
    OpenBatch();
    Check({kMac1});
    // Setting the flag by hand, without running a job, makes every request below meet it at once.
    Page()->m_bUpgradeBusy = true;
    // Boxes shown earlier in the run are subtracted out.
    const int refusalsBefore = BoxesWith("info.Configuring_wait");
    // Ten requests below each consume one answer with one box: find, All, modify password, ports,
    // upgrade, import, defaults, reboot, search and close. The direct search message adds no box.
    constexpr int kRefusals = 10;
    for (int i = 0; i < kRefusals; ++i)
        CDlgTip::setNextAnswer(1);

    Page()->FindEdit()->setText(QStringLiteral("0.21"));
    QTest::mouseClick(Page()->FindButton(), Qt::LeftButton);
    // The find is refused, so all four devices stay in the tree although the text matches only
    // one.
    EXPECT_EQ(Page()->RootItem()->childCount(), 4);
    // AllShown is cleared so that the All button meets the busy flag with work it could do; it is
    // restored afterwards.
    Page()->m_bAllShown = false;
    QTest::mouseClick(Page()->AllButton(), Qt::LeftButton);
    Page()->m_bAllShown = true;

    Page()->PasswordPanel()->NewEdit()->setText(QStringLiteral("abc"));
    Page()->PasswordPanel()->ConfirmEdit()->setText(QStringLiteral("abc"));
    QTest::mouseClick(Page()->PasswordPanel()->ModifyButton(), Qt::LeftButton);
    Page()->PortsPanel()->OnBnClickedModify();
    Page()->UpgradePanel()->PathEdit()->setText(QStringLiteral("/tmp/firmware.upf"));
    Page()->UpgradePanel()->OnBnClickedUpgrade();
    Page()->ConfigurationPanel()->PathEdit()->setText(QStringLiteral("/tmp/settings.coi"));
    Page()->ConfigurationPanel()->OnBnClickedImportConfig();
    Page()->ConfigurationPanel()->OnBnClickedDefaultSetting();
    Page()->RebootPanel()->OnBnClickedOk();
    // The device list's search and the close button.
    const int searchesBefore = Device(kMac1).loginCount;
    Panel()->OnBnClickedSearch();
    EXPECT_FALSE(m_window->IsSearching());
    m_window->OnBnClickedClose();
    // Close is refused while busy, so the window stays shown.
    EXPECT_TRUE(m_window->isVisible());
    // A search asked of the main window directly does not start either.
    platform::SendMessage(m_window.get(), WM_USER_START_SEARCH);
    EXPECT_FALSE(m_window->IsSearching());
    EXPECT_EQ(Page()->RootItem()->childCount(), 4);
    EXPECT_EQ(Device(kMac1).loginCount, searchesBefore);

    // There is exactly one information box per refusal, and no queued answer is left over.
    EXPECT_EQ(BoxesWith("info.Configuring_wait") - refusalsBefore, kRefusals);
    EXPECT_EQ(CDlgTip::pendingAnswerCount(), 0);
    for (const CDlgTip::ShownMessage& message : CDlgTip::shownMessages())
        EXPECT_EQ(message.style, CDlgTip::kStyleInformation) << message.text.toStdString();
    // Cleared before TearDown, whose wait checks the page's IsBusy.
    Page()->m_bUpgradeBusy = false;
}

TEST_F(BatchPage, LanguageChangeRetextsThePageAndItsPanels)
{
    OpenBatch();
    // WPARAM 1 selects the other language. The texts may change later, so the test waits on the
    // reboot button's caption.
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 1, 0);
    WaitUntil(
        [this] {
            return Page()->RebootPanel()->RebootButton()->Caption() == CLanguage::Text("tx.RebootDev");
        },
        2000);
    EXPECT_EQ(Page()->RootItem()->text(0), CLanguage::Text("tx.Device_list"));
    EXPECT_EQ(Page()->TabButton(CDlgOperate::kPanelPorts)->Caption(), CLanguage::Text("tx.Port"));
    EXPECT_EQ(Page()->RebootPanel()->RebootButton()->Caption(), CLanguage::Text("tx.RebootDev"));
    // This shows the language really changed: the caption is no longer the English text.
    EXPECT_NE(CLanguage::Text("tx.RebootDev"), QStringLiteral("Reboot Devices"));
    // WPARAM 0 goes back to English, checked against the literal English caption.
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 0, 0);
    WaitUntil(
        [this] {
            return Page()->RebootPanel()->RebootButton()->Caption() == CLanguage::Text("tx.RebootDev");
        },
        2000);
    EXPECT_EQ(Page()->RebootPanel()->RebootButton()->Caption(), QStringLiteral("Reboot Devices"));
}

} // namespace
