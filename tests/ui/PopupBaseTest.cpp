/*
 * Checks CDlgPopupBase, the base for pop-up dialogs, and the DialogUnits conversion. Each test
 * gets a fresh 360 x 220 dialog titled Network at (100, 100). ShowDialog shows it and waits for
 * exposure; the paint and title checks use the dialog without showing it. The tests cover the dark
 * band over a white body, title and close-button places as the width changes, close as cancel,
 * Enter and Escape doing nothing, and dragging by the band.
 */
#include "CDlgPopupBase.h"
#include "CxSkinButton.h"
#include "DialogUnits.h"
#include "GuiTestHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using gui_test::ColorText;
using gui_test::Grab;

namespace {

class PopupBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unique_ptr owns the dialog; widgets the tests add are parented to it and are deleted
        // with it.
        m_dialog = std::make_unique<CDlgPopupBase>();
        m_dialog->resize(360, 220);
        m_dialog->SetTitle(QStringLiteral("Network"));
        m_dialog->move(100, 100);
    }

    void ShowDialog()
    {
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    std::unique_ptr<CDlgPopupBase> m_dialog;
};

TEST_F(PopupBaseTest, DarkBandOverWhiteBody)
{
    const QImage image = Grab(m_dialog.get());
    const QColor band(49, 49, 49);
    // Rows 1 to 39 are band and rows from 40 are body; 218 lies near the bottom of the 220-pixel
    // height.
    for (int y : {1, 20, 39})
        EXPECT_EQ(ColorText(image.pixel(180, y)), ColorText(band)) << "y " << y;
    for (int y : {40, 100, 218})
        EXPECT_EQ(ColorText(image.pixel(180, y)), ColorText(QColor(Qt::white))) << "y " << y;
}

TEST_F(PopupBaseTest, TitleAndCloseButtonPlaces)
{
    QLabel* title = m_dialog->findChild<QLabel*>(QStringLiteral("titleLabel"));
    auto* close = m_dialog->findChild<CxSkinButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(title->geometry(), QRect(10, 10, 100, 20));
    EXPECT_EQ(title->text(), QStringLiteral("Network"));
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    ShowDialog();
    // The close button follows the right edge on each resize; at width 641 it sits at x 617.
    for (int width : {200, 360, 641}) {
        m_dialog->resize(width, 150);
        EXPECT_EQ(close->geometry(), QRect(width - 24, 6, 20, 20)) << width;
    }
    // The close skin: 20 x 20 faces drawn one to one.
    EXPECT_EQ(close->Picture(CxSkinButton::Face::Normal).size(), QSize(20, 20));
    EXPECT_EQ(close->Picture(CxSkinButton::Face::Pressed).size(), QSize(20, 20));
    EXPECT_EQ(close->Picture(CxSkinButton::Face::Hover).size(), QSize(20, 20));
}

TEST_F(PopupBaseTest, CloseButtonCancels)
{
    auto* close = m_dialog->findChild<CxSkinButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    // The click is posted to run inside exec's loop; clicking before exec would hit a dialog that
    // is not yet running.
    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    EXPECT_EQ(m_dialog->exec(), CDlgPopupBase::kResultCancel);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(PopupBaseTest, EnterAndEscapeAreSwallowed)
{
    auto* edit = new QLineEdit(m_dialog.get());
    edit->setGeometry(20, 60, 120, 24);
    auto* button = new CxSkinButton(m_dialog.get());
    button->setGeometry(20, 100, 88, 32);
    QSignalSpy clicks(button, &CxSkinButton::clicked);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    ShowDialog();

    // Each key goes in turn to the dialog, an edit and a button; none may close the dialog, emit
    // finished, or click the focused button.
    for (QWidget* target : {static_cast<QWidget*>(m_dialog.get()), static_cast<QWidget*>(edit),
                            static_cast<QWidget*>(button)}) {
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            EXPECT_TRUE(m_dialog->isVisible()) << "key " << key;
        }
    }
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(clicks.count(), 0) << "Enter does not press a focused button";
}

TEST_F(PopupBaseTest, PressInTheBandDragsTheWindow)
{
    ShowDialog();
    const QPoint start = m_dialog->pos();
    // A press at y 39, the band's last row, then a move of (30, 20) drags the dialog by that
    // amount.
    QTest::mousePress(m_dialog.get(), Qt::LeftButton, {}, QPoint(150, 39));
    QTest::mouseMove(m_dialog.get(), QPoint(180, 59));
    QTest::mouseRelease(m_dialog.get(), Qt::LeftButton, {}, QPoint(180, 59));
    EXPECT_EQ(m_dialog->pos(), start + QPoint(30, 20));

    // A press on the title label drags too; a press at y = 40 does not.
    QLabel* title = m_dialog->findChild<QLabel*>(QStringLiteral("titleLabel"));
    ASSERT_NE(title, nullptr);
    const QPoint second = m_dialog->pos();
    // The press is in the title label's frame: label point (20, 5) is dialog point (30, 15), so
    // moving to (20, 25) shifts the dialog by (-10, 10).
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(20, 5));
    QTest::mouseMove(m_dialog.get(), QPoint(20, 25));
    QTest::mouseRelease(m_dialog.get(), Qt::LeftButton, {}, QPoint(20, 25));
    EXPECT_EQ(m_dialog->pos(), second + QPoint(-10, 10));

    const QPoint third = m_dialog->pos();
    // y 40 is the body's first row, so neither the press nor the 50-pixel move shifts the dialog.
    QTest::mousePress(m_dialog.get(), Qt::LeftButton, {}, QPoint(150, 40));
    QTest::mouseMove(m_dialog.get(), QPoint(200, 90));
    QTest::mouseRelease(m_dialog.get(), Qt::LeftButton, {}, QPoint(200, 90));
    EXPECT_EQ(m_dialog->pos(), third);
}

TEST(DialogUnits, ConvertLikeTheDialogManager)
{
    struct Case
    {
        QRect units;
        DialogUnits::BaseUnits base;
        QRect pixels;
    };
    // Pixel rectangles for the 9- and 8-point base units; the last row checks that negative
    // positions convert too, -2 and -4 giving -3 and -7.
    const Case cases[] = {
        {QRect(0, 0, 195, 105), DialogUnits::kShellDlg9, QRect(0, 0, 341, 197)},
        {QRect(79, 86, 46, 15), DialogUnits::kShellDlg9, QRect(138, 161, 81, 28)},
        {QRect(0, 0, 160, 93), DialogUnits::kShellDlg8, QRect(0, 0, 240, 151)},
        {QRect(1, 1, 2, 4), DialogUnits::kShellDlg8, QRect(2, 2, 3, 7)},
        {QRect(-2, -4, 0, 0), DialogUnits::kShellDlg8, QRect(-3, -7, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogUnits::ToPixels(c.units, c.base), c.pixels);
}

} // namespace
