/*
 * Tests CKestrelDlg through its accessors, its window messages and mouse and keyboard input. They
 * cover layout, the rules for closing, dragging and maximising, language changes, page switching,
 * the settings window, the periodic search timer and what reaches the config file. The fixture
 * builds a new window on a ProgramFolder for each test and waits for the search it starts on
 * opening to end. Before and after each test it clears CDlgTip's static queue of answers and its
 * log of shown messages, so neither carries over to another test. Messages go through
 * platform::SendMessage, and PostedMessageLog records which pages get relayed messages, and in
 * what order.
 */
#include "CDlgCapacityCalculator.h"
#include "CDlgDevInfo.h"
#include "CDlgHelp.h"
#include "CDlgMainMenu.h"
#include "CDlgMsg.h"
#include "CDlgOperate.h"
#include "CDlgSetting.h"
#include "CDlgTip.h"
#include "CDlgTransparent.h"
#include "CKestrelDlg.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "ProgramFolder.h"
#include "UserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace {

// Records, in order, which of the watched objects receive a posted window message.
class PostedMessageLog final : public QObject
{
public:
    // The filter sits on the application, so it sees events for every object, and the destructor
    // removes it; a log must not outlive the test that made it.
    explicit PostedMessageLog(std::vector<QObject*> watched) : m_watched(std::move(watched))
    {
        qApp->installEventFilter(this);
    }
    ~PostedMessageLog() override { qApp->removeEventFilter(this); }

    std::vector<QObject*> receivers;

protected:
    // MetaCall is the event Qt posts for a queued invocation, so each relayed message adds its
    // receiver once, in delivery order. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall &&
            std::find(m_watched.begin(), m_watched.end(), watched) != m_watched.end())
            receivers.push_back(watched);
        return false;
    }

private:
    std::vector<QObject*> m_watched;
};

// The file's inode: a rewrite through a temporary file and a rename gives a new one.
ino_t FileIdentity(const std::string& path)
{
    struct stat info{};
    // A failed stat gives 0, so a missing file compares as 0.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        CDlgTip::clearNextAnswers();
        CDlgTip::clearShownMessages();
        // SearchTiming{300, 60000}: as the later tests show, the second value is the length in
        // milliseconds of one period "minute".
        m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), SearchTiming{300, 60000});
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // The window searches the LAN once when it opens; let that search end first.
        ASSERT_TRUE(m_window->WaitForSearchEnd(20000));
        // Delivers anything posted as that search ended, so each test starts from a quiet queue.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The window is destroyed before the CDlgTip state is cleared, so anything it queues or
        // shows while closing is cleared too.
        m_window.reset();
        CDlgTip::clearNextAnswers();
        CDlgTip::clearShownMessages();
    }

    template <typename T> T* Child(QObject* parent, const char* name)
    {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    CDlgSetting* OpenSettings()
    {
        QTest::mouseClick(m_window->MainMenu()->SettingButton(), Qt::LeftButton);
        CDlgSetting* setting = m_window->Setting();
        EXPECT_TRUE(setting->isVisible());
        return setting;
    }

    void ClickOk(CDlgSetting* setting)
    {
        QTest::mouseClick(Child<CxSkinButton>(setting, "okButton"), Qt::LeftButton);
        // Delivers the queued messages the OK sends, so the main window has handled them before
        // the test checks.
        QCoreApplication::processEvents();
    }

    ProgramFolder m_folder;
    std::unique_ptr<CKestrelDlg> m_window;
};

TEST_F(MainWindowTest, OpensWithTitleBandAndDeviceListShown)
{
    EXPECT_EQ(m_window->size(), QSize(1211, 700));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Kestrel"));
    EXPECT_EQ(Child<QLabel>(m_window.get(), "titleLabel")->text(), QStringLiteral("Kestrel"));
    EXPECT_EQ(CKestrelDlg::MainWindow(), m_window.get());

    // Right to left: close, maximise, minimise, help (Show_Help=1 in the shipped file).
    EXPECT_EQ(Child<QWidget>(m_window.get(), "closeButton")->geometry(), QRect(1211 - 24, 6, 20, 20));
    EXPECT_EQ(Child<QWidget>(m_window.get(), "maximizeButton")->geometry(), QRect(1211 - 46, 6, 20, 20));
    EXPECT_EQ(Child<QWidget>(m_window.get(), "minimizeButton")->geometry(), QRect(1211 - 68, 6, 20, 20));
    EXPECT_EQ(Child<QWidget>(m_window.get(), "helpButton")->geometry(), QRect(1211 - 92, 6, 20, 20));
    EXPECT_TRUE(Child<QWidget>(m_window.get(), "helpButton")->isVisible());
    EXPECT_FALSE(Child<QWidget>(m_window.get(), "hiddenSearchButton")->isVisible());
    EXPECT_FALSE(Child<QWidget>(m_window.get(), "hiddenCountLabel")->isVisible());

    // The logo is vertically centred in the 60-pixel band, the title 10 pixels right of it.
    const QRect logo = Child<QWidget>(m_window.get(), "logoLabel")->geometry();
    EXPECT_EQ(logo.left(), 10);
    // For example, a logo 40 pixels high gets a top of 10.
    EXPECT_EQ(logo.top(), (60 - logo.height()) / 2);
    EXPECT_EQ(Child<QWidget>(m_window.get(), "titleLabel")->geometry().left(), logo.right() + 1 + 10);

    EXPECT_EQ(m_window->CurrentPageId(), CKestrelDlg::kPageDevInfo);
    EXPECT_EQ(m_window->CurrentPage(), m_window->DevInfo());
    EXPECT_TRUE(m_window->MainMenu()->isVisible());
    EXPECT_TRUE(m_window->DevInfo()->isVisible());
    EXPECT_FALSE(m_window->Operate()->isVisible());
    EXPECT_FALSE(m_window->Calculator()->isVisible());
    EXPECT_FALSE(m_window->Setting()->isVisible());
    EXPECT_FALSE(m_window->Backdrop()->isVisible());
    EXPECT_FALSE(m_window->PicturePanel()->isVisible());
    EXPECT_EQ(m_window->MainMenu()->geometry(), QRect(0, 59, 60, 700 - 58));
    EXPECT_EQ(m_window->DevInfo()->geometry(), QRect(60, 60, 1211 - 60, 700 - 60));
    // faceMode 1 is the selected face, the one MenuSwitchesPagesAndSelectsItsButton expects only
    // for the current page's button.
    EXPECT_EQ(m_window->MainMenu()->DevInfoButton()->faceMode(), 1);
    // Start-up rewrote the configured language as its display name.
    EXPECT_EQ(m_folder.ReadConfig("LANGUAGE_CFG", "Default"), "English");
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothing)
{
    const QList<QWidget*> targets = {m_window.get(), m_window->MainMenu()->DevInfoButton(),
                                     m_window->DevInfo(), Child<QWidget>(m_window.get(), "closeButton")};
    for (QWidget* target : targets) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            QCoreApplication::processEvents();
            // The object name and the key are streamed into the failure message, so a failure
            // names the target and the key.
            EXPECT_TRUE(m_window->isVisible()) << target->objectName().toStdString() << " key " << key;
            EXPECT_TRUE(target->isVisible()) << target->objectName().toStdString() << " key " << key;
        }
    }
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

TEST_F(MainWindowTest, CloseAsksExitAndClosesOnlyOnOk)
{
    QWidget* closeButton = Child<QWidget>(m_window.get(), "closeButton");
    // Answer 2 leaves the window open; the answer 1 queued later closes it.
    CDlgTip::setNextAnswer(2);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().at(0).text, CLanguage::Text("msg.Exit"));
    EXPECT_EQ(CDlgTip::shownMessages().at(0).style, CDlgTip::kStyleQuestion);
    EXPECT_TRUE(CDlgTip::shownMessages().at(0).twoButtons);
    EXPECT_TRUE(m_window->isVisible());

    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The second click asks again, so there are two messages in all.
    EXPECT_EQ(CDlgTip::shownMessages().size(), 2);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(MainWindowTest, CloseRefusesWhileSearchingOrBusy)
{
    QWidget* closeButton = Child<QWidget>(m_window.get(), "closeButton");
    struct Case
    {
        bool searching;
        bool operateBusy;
        bool networkChanging;
        const char* expectedKey;
    };
    // In the first case both flags are set and the searching message is shown, so searching takes
    // precedence over busy.
    const Case cases[] = {
        {true, true, false, "info.Searching_wait"},
        {false, true, false, "info.Configuring_wait"},
        {false, false, true, "info.Configuring_wait"},
    };
    for (const Case& c : cases) {
        CDlgTip::clearShownMessages();
        m_window->SetSearching(c.searching);
        m_window->Operate()->m_bUpgradeBusy = c.operateBusy;
        m_window->DevInfo()->m_networkChanging = c.networkChanging;
        // Answer 1 would close the window, so the window still being visible shows the exit
        // question was never asked.
        CDlgTip::setNextAnswer(1);
        QTest::mouseClick(closeButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(CDlgTip::shownMessages().size(), 1) << c.expectedKey;
        EXPECT_EQ(CDlgTip::shownMessages().at(0).text, CLanguage::Text(c.expectedKey));
        EXPECT_EQ(CDlgTip::shownMessages().at(0).style, CDlgTip::kStyleInformation);
        EXPECT_FALSE(CDlgTip::shownMessages().at(0).twoButtons);
        EXPECT_TRUE(m_window->isVisible()) << c.expectedKey;
    }
}

TEST_F(MainWindowTest, PressInTopSixtyPixelsDragsTheWindow)
{
    struct Case
    {
        int pressY;
        bool drags;
    };
    // y = 60 is the last row that drags and y = 61 the first that does not; y = 5 checks near the
    // top edge.
    for (const Case c : {Case{60, true}, Case{61, false}, Case{5, true}}) {
        const QPoint before = m_window->pos();
        const QPoint press(400, c.pressY);
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(m_window.get(), press + QPoint(30, 20));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
        QCoreApplication::processEvents();
        if (c.drags)
            EXPECT_EQ(m_window->pos(), before + QPoint(30, 20)) << "press at y " << c.pressY;
        else
            EXPECT_EQ(m_window->pos(), before) << "press at y " << c.pressY;
        // Puts the window back, so each case starts from the same place.
        m_window->move(before);
    }
}

TEST_F(MainWindowTest, MaximiseTwiceRestoresAndRelaysLayoutToFourPages)
{
    const QRect before = m_window->geometry();
    // Five pages are watched, but the maximise and restore steps relay to only the first four; the
    // settings page gets nothing.
    PostedMessageLog log({m_window->MainMenu(), m_window->DevInfo(), m_window->Operate(),
                          m_window->Calculator(), m_window->Setting()});
    m_window->OnBnClickedMaximize();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->IsMaximized());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m_window->geometry(), work);
    const std::vector<QObject*> fourPages = {m_window->MainMenu(), m_window->DevInfo(), m_window->Operate(),
                                             m_window->Calculator()};
    EXPECT_EQ(log.receivers, fourPages);
    // The pages and the title band follow the new size; SETTING stays 60 pixels above the bottom.
    EXPECT_EQ(m_window->MainMenu()->height(), work.height() - 58);
    // The setting button is anchored 60 pixels above the menu's bottom, while the operate button
    // keeps its fixed top of 180.
    EXPECT_EQ(m_window->MainMenu()->SettingButton()->geometry().top(), m_window->MainMenu()->height() - 60);
    EXPECT_EQ(m_window->MainMenu()->OperateButton()->geometry().top(), 180);
    EXPECT_EQ(m_window->DevInfo()->geometry(), QRect(60, 60, work.width() - 60, work.height() - 60));
    EXPECT_EQ(Child<QWidget>(m_window.get(), "closeButton")->geometry().left(), work.width() - 24);

    log.receivers.clear();
    m_window->OnBnClickedMaximize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_window->IsMaximized());
    EXPECT_EQ(m_window->geometry(), before);
    EXPECT_EQ(log.receivers, fourPages);
    // 700 - 58 - 60 = 582 after restoring.
    EXPECT_EQ(m_window->MainMenu()->SettingButton()->geometry().top(), 700 - 58 - 60);
}

TEST_F(MainWindowTest, DoubleClickInTitleBandMaximises)
{
    // y = 61 is below the band, so the double click is ignored there.
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 61));
    EXPECT_FALSE(m_window->IsMaximized());
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 30));
    EXPECT_TRUE(m_window->IsMaximized());
}

TEST_F(MainWindowTest, LanguageMessageRetextsAndRelaysToFivePagesInOrder)
{
    PostedMessageLog log({m_window->MainMenu(), m_window->DevInfo(), m_window->Operate(),
                          m_window->Calculator(), m_window->Setting()});
    // Hidden pages get it too.
    EXPECT_FALSE(m_window->Setting()->isVisible());
    // wParam is the language index, and LanguageIndex reports it afterwards.
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 1, 0);
    QCoreApplication::processEvents();
    const std::vector<QObject*> fivePages = {m_window->MainMenu(), m_window->DevInfo(), m_window->Operate(),
                                             m_window->Calculator(), m_window->Setting()};
    EXPECT_EQ(log.receivers, fivePages);
    EXPECT_EQ(m_window->LanguageIndex(), 1);
    // The file gets the language's display name, not its index.
    EXPECT_EQ(m_folder.ReadConfig("LANGUAGE_CFG", "Default"), "简体中文");
    EXPECT_EQ(m_window->MainMenu()->DevInfoButton()->Caption(), CLanguage::Text("menu.Dev_info"));
    EXPECT_NE(CLanguage::Text("menu.Dev_info"), QStringLiteral("Devices"));
    // All five menu buttons, the hidden one included.
    EXPECT_EQ(m_window->MainMenu()->NetworkButton()->Caption(), CLanguage::Text("menu.Network"));
    EXPECT_EQ(m_window->MainMenu()->NetworkButton()->ToolTipText(), CLanguage::Text("menu.Network"));
    EXPECT_EQ(m_window->MainMenu()->CapacityButton()->ToolTipText(),
              CLanguage::Text("menu.Capacity_calucator"));
    // Going back to index 0 restores the English captions.
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->MainMenu()->DevInfoButton()->Caption(), QStringLiteral("Devices"));
}

TEST_F(MainWindowTest, MenuSwitchesPagesAndSelectsItsButton)
{
    CDlgMainMenu* menu = m_window->MainMenu();
    struct Case
    {
        CxSkinButton* button;
        int pageId;
        QWidget* page;
    };
    // The capacity button is clicked twice: clicking an already selected button keeps its page and
    // face.
    const Case cases[] = {{menu->OperateButton(), CKestrelDlg::kPageOperate, m_window->Operate()},
                          {menu->CapacityButton(), CKestrelDlg::kPageCapacity, m_window->Calculator()},
                          {menu->CapacityButton(), CKestrelDlg::kPageCapacity, m_window->Calculator()},
                          {menu->DevInfoButton(), CKestrelDlg::kPageDevInfo, m_window->DevInfo()}};
    const QList<QWidget*> pages = {m_window->DevInfo(), m_window->Operate(), m_window->Calculator()};
    for (const Case& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(m_window->CurrentPageId(), c.pageId);
        EXPECT_EQ(m_window->CurrentPage(), c.page);
        for (QWidget* page : pages)
            EXPECT_EQ(page->isVisible(), page == c.page) << c.pageId;
        for (CxSkinButton* button : {menu->DevInfoButton(), menu->OperateButton(), menu->CapacityButton()})
            EXPECT_EQ(button->faceMode(), button == c.button ? 1 : 0) << c.pageId;
    }
    EXPECT_FALSE(menu->NetworkButton()->isVisible());
}

TEST_F(MainWindowTest, SettingsWindowDisablesMainWindowUntilClosed)
{
    CDlgSetting* setting = OpenSettings();
    EXPECT_FALSE(m_window->isEnabled());
    EXPECT_TRUE(setting->isEnabled());
    EXPECT_EQ(m_window->MainMenu()->SettingButton()->faceMode(), 1);
    // The current page does not change.
    EXPECT_EQ(m_window->CurrentPageId(), CKestrelDlg::kPageDevInfo);
    // The settings window's centre is within 2 pixels of the main window's, which allows for odd
    // differences in size.
    const QPoint offCentre = setting->frameGeometry().center() - m_window->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
    // Enter and Escape do not close it.
    QTest::keyClick(setting, Qt::Key_Escape);
    QTest::keyClick(setting, Qt::Key_Return);
    EXPECT_TRUE(setting->isVisible());

    QTest::mouseClick(Child<CxSkinButton>(setting, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(setting->isVisible());
    EXPECT_TRUE(m_window->isEnabled());
    EXPECT_EQ(m_window->MainMenu()->SettingButton()->faceMode(), 0);

    OpenSettings();
    QTest::mouseClick(Child<CxSkinButton>(setting, "quitButton"), Qt::LeftButton);
    EXPECT_FALSE(setting->isVisible());
    EXPECT_TRUE(m_window->isEnabled());
}

TEST_F(MainWindowTest, LanguageChosenInSettingsRetextsEveryPageAndIsWritten)
{
    CDlgSetting* setting = OpenSettings();
    auto* combo = Child<QComboBox>(setting, "languageCombo");
    // 26 languages are offered, and the one in force is preselected.
    EXPECT_EQ(combo->count(), 26);
    EXPECT_EQ(combo->currentText(), QStringLiteral("English"));
    combo->setCurrentIndex(combo->findText(QString::fromUtf8("简体中文")));
    ClickOk(setting);
    QCoreApplication::processEvents();

    EXPECT_EQ(m_window->LanguageIndex(), 1);
    EXPECT_EQ(m_folder.ReadConfig("LANGUAGE_CFG", "Default"), "简体中文");
    const QString devInfoText = CLanguage::Text("menu.Dev_info");
    EXPECT_NE(devInfoText, QStringLiteral("Devices"));
    EXPECT_NE(devInfoText, QStringLiteral("menu.Dev_info"));
    EXPECT_EQ(m_window->MainMenu()->DevInfoButton()->Caption(), devInfoText);
    EXPECT_EQ(m_window->MainMenu()->SettingButton()->ToolTipText(), CLanguage::Text("tx.Sys_set"));
    EXPECT_EQ(Child<QLabel>(setting, "captionLabel")->text(), CLanguage::Text("tx.Sys_set"));
    EXPECT_EQ(Child<QLabel>(setting, "languageLabel")->text(), CLanguage::Text("tx.Language"));
    EXPECT_EQ(Child<QCheckBox>(setting, "columnCheck3")->text(), CLanguage::Text("ck.Type"));
    EXPECT_EQ(Child<QCheckBox>(setting, "autoSearchCheck")->text(), CLanguage::Text("tx.Auto_search"));
    EXPECT_EQ(setting->PageTree()->topLevelItem(0)->child(0)->text(0), CLanguage::Text("tx.Set_lang"));
    EXPECT_EQ(Child<CxSkinButton>(setting, "okButton")->Caption(), CLanguage::Text("tx.OK"));

    // OK without a change sends nothing: the file keeps a value written behind the window's back.
    m_folder.WriteConfig("LANGUAGE_CFG", "Default", "untouched");
    // The same settings window and combo are reused, and on reopening the combo shows the language
    // now in force.
    OpenSettings();
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("简体中文"));
    ClickOk(setting);
    EXPECT_EQ(m_folder.ReadConfig("LANGUAGE_CFG", "Default"), "untouched");
}

TEST_F(MainWindowTest, OnlyTheShownSettingsPageIsApplied)
{
    CDlgSetting* setting = OpenSettings();
    auto* combo = Child<QComboBox>(setting, "languageCombo");
    // The language changes on the combo, but the columns page is the one shown when OK is clicked.
    combo->setCurrentIndex(combo->findText(QString::fromUtf8("Deutsch")));
    setting->SwitchPage(CDlgSetting::Page::DevInfo);
    ClickOk(setting);
    EXPECT_EQ(m_window->LanguageIndex(), 0);
    EXPECT_EQ(m_folder.ReadConfig("LANGUAGE_CFG", "Default"), "English");
    // The first OK on the columns page sends the mask even without a change.
    EXPECT_EQ(m_folder.ReadConfig("DEVINFO_CFG", "Dev_Info"), std::to_string(m_window->ColumnMask()));
    // The language page shows the language in force again.
    setting->SwitchPage(CDlgSetting::Page::Language);
    // The language page is shown again before reopening, so the combo is checked on it.
    OpenSettings();
    EXPECT_EQ(combo->currentText(), QStringLiteral("English"));
}

TEST_F(MainWindowTest, ColumnSettingsReachConfigAndDeviceList)
{
    CDlgSetting* setting = OpenSettings();
    QTreeWidget* tree = setting->PageTree();
    // Tree order: language, search, columns, about.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2));
    EXPECT_EQ(setting->CurrentPage(), CDlgSetting::Page::DevInfo);
    auto* typeBox = Child<QCheckBox>(setting, "columnCheck3");
    auto* cloudBox = Child<QCheckBox>(setting, "columnCheck9");
    EXPECT_TRUE(typeBox->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(setting, "columnCheck1")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(setting, "columnCheck13")->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(setting, "columnCheck1")->isChecked());
    // Clicking at x = 5 lands on the check indicator, so the box toggles.
    QTest::mouseClick(typeBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, typeBox->height() / 2));
    QTest::mouseClick(cloudBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, cloudBox->height() / 2));
    EXPECT_FALSE(typeBox->isChecked());
    ClickOk(setting);

    // Shipped Dev_Info 9215 with Show_Model=0 loads as 0x22FF; the page never sends bit 0.
    const std::uint32_t expected = (0x22FFu & ~1u) & ~(1u << 3) & ~(1u << 9);
    EXPECT_EQ(m_window->ColumnMask(), expected);
    EXPECT_EQ(m_folder.ReadConfig("DEVINFO_CFG", "Dev_Info"), std::to_string(expected));
    EXPECT_EQ(m_window->DevInfo()->ColumnMask(), expected);

    // Cancel after changing boxes: reopening shows the last applied mask.
    OpenSettings();
    // The type box is ticked again and then dropped with Cancel.
    QTest::mouseClick(typeBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, typeBox->height() / 2));
    EXPECT_TRUE(typeBox->isChecked());
    QTest::mouseClick(Child<CxSkinButton>(setting, "cancelButton"), Qt::LeftButton);
    OpenSettings();
    EXPECT_FALSE(typeBox->isChecked());

    // A second OK without a change sends nothing.
    m_folder.WriteConfig("DEVINFO_CFG", "Dev_Info", "77");
    // The window reopened above is still showing, and its OK with no change leaves the
    // hand-written 77 in place.
    ClickOk(setting);
    EXPECT_EQ(m_folder.ReadConfig("DEVINFO_CFG", "Dev_Info"), "77");
}

TEST_F(MainWindowTest, SearchSettingsReachConfigAndTimer)
{
    platform::TimerSet& timers = m_window->Timers();
    // Periodic_Search=0 in the shipped file.
    EXPECT_FALSE(timers.isActive(CKestrelDlg::kSearchTimerId));
    CDlgSetting* setting = OpenSettings();
    setting->SwitchPage(CDlgSetting::Page::SearchParam);
    auto* autoBox = Child<QCheckBox>(setting, "autoSearchCheck");
    auto* periods = Child<QComboBox>(setting, "periodCombo");
    // Five periods are offered, with 10 preselected as read from the file; the list is disabled
    // until the box is ticked.
    EXPECT_EQ(periods->count(), 5);
    EXPECT_EQ(periods->currentText(), QStringLiteral("10"));
    EXPECT_FALSE(periods->isEnabled());
    QTest::mouseClick(autoBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, autoBox->height() / 2));
    EXPECT_TRUE(periods->isEnabled());
    EXPECT_TRUE(Child<QLabel>(setting, "periodLabel")->isEnabled());
    periods->setCurrentIndex(periods->findText(QStringLiteral("15")));
    ClickOk(setting);

    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Periodic_Search"), "1");
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Sel_Time"), "15");
    EXPECT_TRUE(timers.isActive(CKestrelDlg::kSearchTimerId));
    // 15 × 60000 ms = 900000 with the fixture's one-minute length.
    EXPECT_EQ(timers.interval(CKestrelDlg::kSearchTimerId), 15 * 60000);

    // Unticking disables the period at once; OK stops the periodic search.
    OpenSettings();
    QTest::mouseClick(autoBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, autoBox->height() / 2));
    EXPECT_FALSE(periods->isEnabled());
    EXPECT_FALSE(Child<QLabel>(setting, "minuteLabel")->isEnabled());
    ClickOk(setting);
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Periodic_Search"), "0");
    EXPECT_FALSE(timers.isActive(CKestrelDlg::kSearchTimerId));
}

TEST_F(MainWindowTest, SearchParamMessageArmsAndStopsTimer101)
{
    platform::TimerSet& timers = m_window->Timers();
    SearchParam param{0x101, 5}; // only the low byte of the flag counts
    // Each check follows the call directly, so the message has been handled by the time
    // SendMessage returns, while param is still in scope.
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    EXPECT_TRUE(timers.isActive(CKestrelDlg::kSearchTimerId));
    EXPECT_EQ(timers.interval(CKestrelDlg::kSearchTimerId), 5 * 60000);
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Periodic_Search"), "1");
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Sel_Time"), "5");

    // The tick asks the device list for a search, which comes back as a request that re-arms.
    timers.fire(CKestrelDlg::kSearchTimerId);
    EXPECT_FALSE(m_window->DevInfo()->m_periodicTick);
    // Delivers the posted request, which arms the timer again with the same 5-minute period.
    QCoreApplication::processEvents();
    EXPECT_TRUE(timers.isActive(CKestrelDlg::kSearchTimerId));
    EXPECT_EQ(timers.interval(CKestrelDlg::kSearchTimerId), 5 * 60000);

    param = SearchParam{0, 5};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    EXPECT_FALSE(timers.isActive(CKestrelDlg::kSearchTimerId));
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Periodic_Search"), "0");
    // A start request while periodic search is off does not arm the timer.
    platform::SendMessage(m_window.get(), WM_USER_START_SEARCH, 0, 0);
    EXPECT_FALSE(timers.isActive(CKestrelDlg::kSearchTimerId));

    // A low byte other than 1 is off: no timer, and the file says so too.
    param = SearchParam{0x102, 5};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    EXPECT_FALSE(timers.isActive(CKestrelDlg::kSearchTimerId));
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Periodic_Search"), "0");
}

TEST_F(MainWindowTest, ThePeriodicTimerSearchesByItselfAtTheConfiguredPeriod)
{
    // A window whose "minute" lasts 150 ms, so that a real timer 101 runs out within the test.
    m_window.reset();
    // Each minute lasts 150 ms, so the 2-minute period below is 300 ms.
    m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), SearchTiming{100, 150});
    m_window->show();
    ASSERT_TRUE(m_window->WaitForSearchEnd(10000));
    SearchParam param{1, 2};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    EXPECT_EQ(m_window->Timers().interval(CKestrelDlg::kSearchTimerId), 2 * 150);
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(m_window->IsSearching());
        // Waits up to 5 s for a search started by the timer alone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->IsSearching(); }, 5000)) << "round " << round;
        ASSERT_TRUE(m_window->WaitForSearchEnd(10000));
        // Every search re-arms the period.
        EXPECT_TRUE(m_window->Timers().isActive(CKestrelDlg::kSearchTimerId));
    }
    // Turns periodic search off before the fixture destroys the window.
    param = SearchParam{0, 2};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
}

TEST_F(MainWindowTest, ClosingDuringASearchEndsItAtOnceWithARequestWaiting)
{
    // The program's 3000 ms window, a request queued behind the running search, and a period
    // due: none of them may keep the window from going, nor start a search as it goes.
    m_window.reset();
    // A one-millisecond minute makes the one-minute period due at once, while each search runs
    // 3000 ms.
    m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), SearchTiming{3000, 1});
    m_window->show();
    // The first search is asked for by a posted request.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->IsSearching());
    SearchParam param{1, 1};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    platform::SendMessage(m_window.get(), WM_USER_START_SEARCH, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->IsSearching());
    QElapsedTimer clock;
    clock.start();
    // Destroys the window in the middle of its search, with the clock running.
    m_window.reset();
    // Well inside the search window: the search was ended, not waited out.
    EXPECT_LT(clock.elapsed(), 1500);
    // Nothing of the window is left to run.
    QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, SearchPeriodsFromAHandEditedFileNeitherSpinNorOverflow)
{
    platform::TimerSet& timers = m_window->Timers();
    const struct
    {
        int minutes;
        bool active;
        int interval;
    } cases[] = {{0, false, -1},
                 {-5, false, -1},
                 {1, true, 60000},
                 {35791, true, 35791 * 60000},
                 {1000000, true, INT_MAX}};
    for (const auto& c : cases) {
        SearchParam param{1, c.minutes};
        platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM,
                              reinterpret_cast<platform::WPARAM>(&param), 0);
        EXPECT_EQ(timers.isActive(CKestrelDlg::kSearchTimerId), c.active) << c.minutes;
        EXPECT_EQ(timers.interval(CKestrelDlg::kSearchTimerId), c.interval) << c.minutes;
        // The value is kept as received.
        EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Sel_Time"), std::to_string(c.minutes));
    }
}

TEST_F(MainWindowTest, AStartLeavesConfigIniUntouched)
{
    // The fixture's window has started once; a second start writes nothing either.
    m_window.reset();
    const QString path = QString::fromStdString(m_folder.ConfigPath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime modified = QFileInfo(path).lastModified();
    const auto inode = FileIdentity(m_folder.ConfigPath());
    // Not shown: construction on its own starts the search that is waited for.
    m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), SearchTiming{300, 60000});
    ASSERT_TRUE(m_window->WaitForSearchEnd(10000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // A rewrite replaces the file through a new one, which changes its identity.
    EXPECT_EQ(FileIdentity(m_folder.ConfigPath()), inode);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(MainWindowTest, ASettingThatCannotBeSavedIsReportedAndTheFileKept)
{
    const QString path = QString::fromStdString(m_folder.ConfigPath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Owner read-only, so every attempt to save the config fails.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    // Three answers are queued, one for each message expected below.
    for (int box = 0; box < 3; ++box)
        CDlgTip::setNextAnswer(1);
    // The message in the language shown when it was said.
    const auto lastSaysUnsaved = [] {
        const auto shown = CDlgTip::shownMessages();
        return !shown.isEmpty() && shown.last().text == CLanguage::Text("info.Setting_save_fail");
    };

    platform::SendMessage(m_window.get(), WM_USER_COLUMNS, 0x1006, 0);
    EXPECT_TRUE(lastSaysUnsaved());
    SearchParam param{1, 10};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    EXPECT_TRUE(lastSaysUnsaved());
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 1, 0);
    EXPECT_TRUE(lastSaysUnsaved());
    // Each refused change was said once; the running program took it all the same.
    EXPECT_EQ(CDlgTip::shownMessages().size(), 3);
    EXPECT_EQ(m_window->ColumnMask(), 0x1006u);
    EXPECT_TRUE(m_window->PeriodicSearch());
    EXPECT_EQ(m_window->LanguageIndex(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Write permission comes back before switching to index 0, so that switch saves normally and
    // the folder can be removed.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 0, 0);
}

TEST_F(MainWindowTest, ColumnsMessageIsWrittenExactlyAsReceived)
{
    platform::SendMessage(m_window.get(), WM_USER_COLUMNS, 0x1006, 0);
    EXPECT_EQ(m_window->ColumnMask(), 0x1006u);
    // 0x1006 is 4102 in decimal.
    EXPECT_EQ(m_folder.ReadConfig("DEVINFO_CFG", "Dev_Info"), "4102");
}

TEST_F(MainWindowTest, HelpButtonOpensHelpWindow)
{
    bool seen = false;
    // The help window opens modally, so the checks are queued to run inside its loop, and the
    // close click ends it.
    QTimer::singleShot(0, [&seen] {
        QWidget* help = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("CDlgHelp") && top->isVisible())
                help = top;
        // An ASSERT failure here returns only from the lambda; seen then stays false, and the
        // check after the click fails.
        ASSERT_NE(help, nullptr);
        seen = true;
        EXPECT_EQ(help->size(), QSize(640, 578));
        auto* title = help->findChild<QLabel*>(QStringLiteral("titleLabel"));
        EXPECT_EQ(title->text(), CLanguage::Text("tx.Help"));
        auto* picture = help->findChild<QLabel*>(QStringLiteral("pictureLabel"));
        // The picture sits below the 50-pixel band: 50 + 528 = 578.
        EXPECT_EQ(picture->geometry(), QRect(0, 50, 640, 528));
        EXPECT_FALSE(picture->pixmap().isNull());
        auto* close = help->findChild<CxSkinButton*>(QStringLiteral("closeButton"));
        EXPECT_EQ(close->geometry(), QRect(640 - 24, 6, 20, 20));
        QTest::mouseClick(close, Qt::LeftButton);
    });
    QTest::mouseClick(Child<QWidget>(m_window.get(), "helpButton"), Qt::LeftButton);
    EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, BackdropCoversStoredRectangleAndHidesOnMessage)
{
    CDlgTransparent* backdrop = m_window->Backdrop();
    backdrop->show();
    // Nothing stored yet: an empty rectangle at (0, 0).
    EXPECT_EQ(backdrop->geometry(), QRect(0, 0, 0, 0));
    backdrop->hide();
    backdrop->SetStoredRect(m_window->geometry());
    backdrop->show();
    // The stored rectangle is the window's screen geometry, but the backdrop is placed at the
    // window's origin with its size.
    EXPECT_EQ(backdrop->geometry(), QRect(QPoint(0, 0), m_window->size()));
    // It dims the pages: drawn over them at alpha 190.
    EXPECT_EQ(m_window->childAt(600, 400), backdrop);
    const QImage dimmed = m_window->grab().toImage();
    const QColor expected = backdrop->BrushColor();
    const double alpha = CDlgTransparent::kAlpha / 255.0;
    // The brush is blended over the white page. For example, with kAlpha at 190 a red of 0 gives
    // 255 × 65 / 255 = 65 after rounding; a tolerance of 2 is allowed.
    const int red = static_cast<int>(expected.red() * alpha + 255 * (1 - alpha) + 0.5);
    EXPECT_NEAR(QColor(dimmed.pixel(600, 400)).red(), red, 2);
    platform::SendMessage(m_window.get(), WM_USER_HIDE_BACKDROP, 0, 0);
    EXPECT_FALSE(backdrop->isVisible());
}

} // namespace

namespace {

// The program runs the main window modally: the settings window must still take clicks then.
TEST_F(MainWindowTest, SettingsWindowWorksWhileTheMainWindowRunsModally)
{
    // The window is hidden so that exec shows it again as a modal window.
    m_window->hide();
    bool checked = false;
    QTimer::singleShot(0, [this, &checked] {
        // Clicks through the window system, which drops them on windows a modal one blocks.
        const auto clickThroughWindow = [](QWidget* button) {
            QWidget* window = button->window();
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->mapTo(window, button->rect().center()));
            QCoreApplication::processEvents();
        };
        clickThroughWindow(m_window->MainMenu()->SettingButton());
        CDlgSetting* setting = m_window->Setting();
        EXPECT_TRUE(setting->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(setting));
        clickThroughWindow(setting->findChild<QWidget*>(QStringLiteral("cancelButton")));
        EXPECT_FALSE(setting->isVisible());
        EXPECT_TRUE(m_window->isEnabled());
        checked = true;
        // Ends exec with Accepted, so the call below returns.
        m_window->done(QDialog::Accepted);
    });
    m_window->exec();
    EXPECT_TRUE(checked);
}

} // namespace
