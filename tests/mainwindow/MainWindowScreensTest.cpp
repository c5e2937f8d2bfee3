/*
 * Checks what the user sees of the fixture's main window m_window: the window in two languages,
 * each menu page, the help window and each settings page. Each picture is taken by Shot, which
 * calls Settle and then grabs the widget. The checks sample single pixels whose colours are known
 * rather than compare whole pictures. Tests that switch the language send index 0 again before
 * they end.
 */
#include "CDlgMainMenu.h"
#include "CDlgSetting.h"
#include "CxSkinButton.h"
#include "OpenMainWindowTest.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Looks at what the user sees: the pictures of the main window, its pages, the help window and
// the settings pages. With KESTREL_SHOT_DIR set, each picture is also saved there as PNG.
namespace {

class MainWindowScreensTest : public OpenMainWindowTest<>
{
protected:
    // The return values of mkpath and save are not checked, so a folder that cannot be written
    // does not fail a test.
    static QImage Shot(QWidget* widget, const char* name)
    {
        Settle();
        const QImage picture = widget->grab().toImage();
        const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        }
        return picture;
    }
};

TEST_F(MainWindowScreensTest, MainWindowInEnglishAndChinese)
{
    const QImage english = Shot(m_window.get(), "main-english");
    ASSERT_EQ(english.size(), QSize(1211, 700));
    // Dark title band, the menu's colour on the left, a white page.
    EXPECT_EQ(QColor(english.pixel(600, 30)), QColor(49, 49, 49));
    EXPECT_EQ(QColor(english.pixel(30, 100)), QColor(228, 234, 244));
    EXPECT_EQ(QColor(english.pixel(1100, 660)), QColor(Qt::white));

    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 1, 0);
    const QImage chinese = Shot(m_window.get(), "main-chinese");
    EXPECT_EQ(chinese.size(), QSize(1211, 700));
    // The menu captions changed, so the menu's picture changed.
    EXPECT_NE(chinese.copy(0, 60, 60, 640), english.copy(0, 60, 60, 640));
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 0, 0);
}

TEST_F(MainWindowScreensTest, EachPageThroughTheMenu)
{
    CDlgMainMenu* menu = m_window->MainMenu();
    const struct
    {
        CxSkinButton* button;
        const char* name;
    } pages[] = {{menu->OperateButton(), "page-operate"},
                 {menu->CapacityButton(), "page-capacity"},
                 {menu->DevInfoButton(), "page-devinfo"}};
    for (const auto& page : pages) {
        QTest::mouseClick(page.button, Qt::LeftButton);
        const QImage picture = Shot(m_window.get(), page.name);
        // The selected button shows its pressed face: the selection strip at its left edge.
        const QRect face = page.button->geometry().translated(menu->pos());
        EXPECT_EQ(QColor(picture.pixel(face.left() + 1, face.center().y())), QColor(58, 110, 180))
            << page.name;
    }
}

TEST_F(MainWindowScreensTest, HelpWindow)
{
    bool seen = false;
    // The help window opens modally and the click does not return until it closes, so the checks
    // are queued to run inside its loop, and accept() ends that loop.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() != QStringLiteral("CDlgHelp") || !top->isVisible())
                continue;
            seen = true;
            const QImage picture = Shot(top, "help");
            // 640 by 578: the 528-pixel picture below a 50-pixel band.
            EXPECT_EQ(picture.size(), QSize(640, 578));
            EXPECT_EQ(QColor(picture.pixel(320, 25)), QColor(Qt::white));
            static_cast<QDialog*>(top)->accept();
        }
    });
    QTest::mouseClick(m_window->findChild<QWidget*>(QStringLiteral("helpButton")), Qt::LeftButton);
    EXPECT_TRUE(seen);
}

TEST_F(MainWindowScreensTest, EachSettingsPage)
{
    QTest::mouseClick(m_window->MainMenu()->SettingButton(), Qt::LeftButton);
    CDlgSetting* setting = m_window->Setting();
    const struct
    {
        CDlgSetting::Page page;
        const char* name;
    } pages[] = {{CDlgSetting::Page::Language, "settings-language"},
                 {CDlgSetting::Page::SearchParam, "settings-search"},
                 {CDlgSetting::Page::DevInfo, "settings-columns"},
                 {CDlgSetting::Page::About, "settings-about"}};
    for (const auto& page : pages) {
        setting->SwitchPage(page.page);
        const QImage picture = Shot(setting, page.name);
        EXPECT_EQ(picture.size(), QSize(CDlgSetting::kWidth, CDlgSetting::kHeight));
        // The dark band at the top and the menu colour at (100, 60) both come from the settings
        // window's own frame.
        EXPECT_EQ(QColor(picture.pixel(300, 10)), QColor(49, 49, 49)) << page.name;
        EXPECT_EQ(QColor(picture.pixel(100, 60)), QColor(228, 234, 244)) << page.name;
    }
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 1, 0);
    setting->SwitchPage(CDlgSetting::Page::DevInfo);
    Shot(setting, "settings-columns-chinese");
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 0, 0);
}

} // namespace
