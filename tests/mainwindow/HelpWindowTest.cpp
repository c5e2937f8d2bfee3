/*
 * Tests CDlgHelp on its own. It checks the dialog's size, where the title goes with and without a
 * logo, the picture area, both ways of closing it with Accepted, and dragging from its caption
 * band. Geometry comes from child labels found by object name, and colours from a grab of the
 * shown dialog.
 */
#include "CDlgHelp.h"
#include "Language.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(HelpWindow, WithoutPicturesOpensEmptyAndPlacesTheTitleAfterARoomForTheLogo)
{
    // Two null images: no logo and no picture.
    CDlgHelp help{QImage(), QImage()};
    EXPECT_EQ(help.size(), QSize(CDlgHelp::kWidth, CDlgHelp::kHeight));
    auto* title = help.findChild<QLabel*>(QStringLiteral("titleLabel"));
    auto* picture = help.findChild<QLabel*>(QStringLiteral("pictureLabel"));
    EXPECT_EQ(title->geometry(), QRect(52, 15, 300, 20));
    EXPECT_EQ(title->text(), CLanguage::Text("tx.Help"));
    EXPECT_TRUE(picture->pixmap().isNull());
    help.show();
    const QImage shown = help.grab().toImage();
    // The point (320, 300) lies in the picture area, which starts 50 pixels down, so it shows
    // white when there is no picture.
    EXPECT_EQ(QColor(shown.pixel(320, 300)), QColor(Qt::white));
}

TEST(HelpWindow, ShowsLogoAndPictureAndEndsWithOkFromItsCloseButtonOrEnter)
{
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QImage picture(640, 528, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const bool byEnter : {false, true}) {
        CDlgHelp help(logo, picture);
        auto* logoLabel = help.findChild<QLabel*>(QStringLiteral("logoLabel"));
        // The 30-pixel logo is centred on y = 25, so its top is 10.
        EXPECT_EQ(logoLabel->geometry(), QRect(10, 25 - 15, 40, 30));
        // The title starts 20 pixels after the logo's 40-pixel width, at 60; without a logo it
        // starts at 52.
        EXPECT_EQ(help.findChild<QLabel*>(QStringLiteral("titleLabel"))->geometry().left(), 40 + 20);
        help.show();
        EXPECT_EQ(QColor(help.grab().toImage().pixel(320, 300)), QColor(Qt::blue));
        if (byEnter)
            QTest::keyClick(&help, Qt::Key_Return);
        else
            QTest::mouseClick(help.findChild<QWidget*>(QStringLiteral("closeButton")), Qt::LeftButton);
        // A click on the close button and the Return key both hide the dialog and set Accepted.
        EXPECT_FALSE(help.isVisible());
        EXPECT_EQ(help.result(), QDialog::Accepted);
    }
}

TEST(HelpWindow, PressInTheCaptionBandDragsTheWindow)
{
    CDlgHelp help{QImage(), QImage()};
    help.show();
    // y = 49 is the last row of the caption band, and y = 50 is the first row outside it.
    for (const int y : {49, 50}) {
        const QPoint before = help.pos();
        QTest::mousePress(&help, Qt::LeftButton, Qt::NoModifier, QPoint(300, y));
        QTest::mouseMove(&help, QPoint(320, y + 10));
        QTest::mouseRelease(&help, Qt::LeftButton, Qt::NoModifier, QPoint(320, y + 10));
        // Inside the band the window moves by the mouse's offset, (20, 10); outside it, the window
        // stays put.
        EXPECT_EQ(help.pos(), y < 50 ? before + QPoint(20, 10) : before) << y;
    }
}

} // namespace
