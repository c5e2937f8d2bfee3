/*
 * Drives CDlgTip, the message box, through real clicks, keys and drags, checking results, layout,
 * pictures by style, fixed size and the test seam. The seam uses two static lists. Answers pushed
 * with setNextAnswer are used up one per exec without showing the box. Every exec, whether
 * answered by the seam or by a person, is appended to shownMessages. Each test starts and ends
 * with both lists cleared, and with the fixture language loaded, so captions and titles come from
 * that file.
 */
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "GuiTestHelpers.h"
#include "Language.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using gui_test::ColorText;
using gui_test::Grab;

namespace {

// Language file whose translations the layout and convention tests compare against, such as the
// Agree and Decline captions and the title for msg.Msg.
const QString kFixtureLang = QStringLiteral(KESTREL_TEST_DATA_DIR "/ui/tip-fixture.lang");

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test at once if the fixture cannot be loaded, since every caption checked
        // below depends on it.
        ASSERT_TRUE(CLanguage::GetInstance()->Load(kFixtureLang, true));
        // Cleared before and after each test, so answers left queued by one test never answer
        // another test's box.
        CDlgTip::clearNextAnswers();
        CDlgTip::clearShownMessages();
    }

    void TearDown() override
    {
        CDlgTip::clearNextAnswers();
        CDlgTip::clearShownMessages();
    }

    // Runs the box modally; the action runs once the box is on screen.
    static int RunWith(CDlgTip& tip, const std::function<void(CDlgTip&)>& action)
    {
        // A zero-delay timer posts the lambda to the event loop, so it runs only after exec has
        // shown the box and started its own loop; acting before exec would touch a hidden box.
        QTimer::singleShot(0, &tip, [&tip, action] {
            EXPECT_TRUE(tip.isVisible());
            action(tip);
        });
        return tip.exec();
    }

    static CxSkinButton* Button(CDlgTip& tip, const char* name)
    {
        // Finds a button by object name; returns null when the box has no such child, which
        // callers assert against.
        return tip.findChild<CxSkinButton*>(QString::fromLatin1(name));
    }
};

TEST_F(MessageBoxTest, ResultsThroughRealClicks)
{
    struct Case
    {
        const char* button;
        bool twoButtons;
        int expected;
    };
    // Result 1 means OK and 2 means cancel; the close button cancels whether or not a Cancel
    // button is shown.
    const Case cases[] = {
        {"okButton", true, 1},  {"cancelButton", true, 2}, {"closeButton", true, 2},
        {"okButton", false, 1}, {"closeButton", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.twoButtons ? " two buttons" : " one button"));
        CDlgTip tip;
        tip.SetMessage(QStringLiteral("Exit?"), QStringLiteral("Message"), c.twoButtons, true,
                       c.twoButtons ? CDlgTip::kStyleQuestion : CDlgTip::kStyleInformation);
        const int result = RunWith(tip, [&c](CDlgTip& box) {
            CxSkinButton* button = Button(box, c.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(tip.isVisible());
    }
}

TEST_F(MessageBoxTest, EnterMeansOkAndEscapeCancel)
{
    struct Case
    {
        Qt::Key key;
        bool twoButtons;
        const char* focus; // button holding the focus, or nullptr for the box's own choice
        int expected;
    };
    // With no focus given, the key goes to whichever widget the box focused itself; the last row
    // moves focus to Cancel, so Return presses the focused button and does not always mean OK.
    const Case cases[] = {
        {Qt::Key_Return, true, nullptr, 1},        {Qt::Key_Enter, false, nullptr, 1},
        {Qt::Key_Escape, true, nullptr, 2},        {Qt::Key_Escape, false, nullptr, 2},
        {Qt::Key_Return, true, "cancelButton", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) +
                     (c.focus ? std::string(" on ") + c.focus : std::string()));
        CDlgTip tip;
        tip.SetMessage(QStringLiteral("Continue?"), QStringLiteral("Message"), c.twoButtons, true,
                       CDlgTip::kStyleQuestion);
        const int result = RunWith(tip, [&c](CDlgTip& box) {
            QWidget* target = &box;
            if (c.focus) {
                target = Button(box, c.focus);
                target->setFocus();
            } else if (box.focusWidget()) {
                target = box.focusWidget();
            }
            QTest::keyClick(target, c.key);
        });
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(MessageBoxTest, OneAndTwoButtonLayouts)
{
    CDlgTip two;
    two.SetMessage(QStringLiteral("Exit?"), QStringLiteral("Message"), true, true, CDlgTip::kStyleQuestion);
    two.show();
    CxSkinButton* ok = Button(two, "okButton");
    CxSkinButton* cancel = Button(two, "cancelButton");
    ASSERT_TRUE(ok && cancel);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_LT(ok->geometry().right(), cancel->geometry().left()) << "OK left of Cancel";
    const QRect cancelPlace = cancel->geometry();
    EXPECT_EQ(ok->Caption(), QStringLiteral("Agree"));
    EXPECT_EQ(cancel->Caption(), QStringLiteral("Decline"));

    CDlgTip one;
    one.SetMessage(QStringLiteral("Done."), QStringLiteral("Message"), false, true,
                   CDlgTip::kStyleInformation);
    one.show();
    // 195 x 105 dialog units give 341 x 197 pixels, the same pair the DialogUnits test checks for
    // kShellDlg9.
    EXPECT_EQ(one.size(), QSize(341, 197)) << "195 x 105 dialog units";
    // The lone OK takes the geometry Cancel had in the two-button box, hence the comparison with
    // the rectangle saved from that box.
    EXPECT_EQ(Button(one, "okButton")->geometry(), cancelPlace) << "OK alone stands at Cancel's place";
    EXPECT_FALSE(Button(one, "cancelButton")->isVisible());

    // Title and close button as every pop-up has them.
    EXPECT_EQ(one.findChild<QLabel*>(QStringLiteral("titleLabel"))->geometry(), QRect(10, 10, 100, 20));
    // Close sits 24 pixels in from the right edge and 6 down, so the 20-pixel button leaves 4
    // pixels on its right.
    EXPECT_EQ(Button(one, "closeButton")->geometry(), QRect(one.width() - 24, 6, 20, 20));
    EXPECT_EQ(one.findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Message"));
    EXPECT_EQ(one.findChild<QLabel*>(QStringLiteral("textLabel"))->text(), QStringLiteral("Done."));
    // Buttons carry the standard skin.
    EXPECT_EQ(Button(one, "okButton")->Picture(CxSkinButton::Face::Normal).size(), QSize(88, 32));
}

TEST_F(MessageBoxTest, PictureByStyle)
{
    struct Case
    {
        bool showPicture;
        int style;
        bool pictureShown;
    };
    // Styles 0x10 to 0x40 show a picture and 0 or 0x50 show none; showPicture false hides it
    // whatever the style. Only style 0x20 is given two buttons here.
    const Case cases[] = {
        {true, 0x10, true}, {true, 0x20, true},  {true, 0x30, true},   {true, 0x40, true},
        {true, 0, false},   {true, 0x50, false}, {false, 0x40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + (c.showPicture ? " picture on" : " picture off"));
        CDlgTip tip;
        tip.SetMessage(QStringLiteral("Text"), QStringLiteral("Message"), c.style == 0x20, c.showPicture,
                       c.style);
        tip.show();
        QLabel* picture = tip.findChild<QLabel*>(QStringLiteral("pictureLabel"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(!picture->pixmap().isNull(), c.pictureShown);
        EXPECT_EQ(!tip.ShownPicture().isNull(), c.pictureShown);
        if (c.pictureShown) {
            EXPECT_EQ(tip.ShownPicture().size(), QSize(80, 78));
            // Scaled into its area, red where the triangle is.
            EXPECT_LE(picture->pixmap().width(), picture->width());
            EXPECT_LE(picture->pixmap().height(), picture->height());
            const QImage shown = picture->pixmap().toImage();
            // The sample point is taken relative to the shown pixmap's size, so the check holds
            // however far the picture was scaled.
            const QRgb middle = shown.pixel(shown.width() * 35 / 100, shown.height() * 80 / 100);
            EXPECT_GT(qRed(middle), 150);
            EXPECT_LT(qGreen(middle), 110);
        }
    }
}

TEST_F(MessageBoxTest, ThreeBands)
{
    CDlgTip tip;
    // Empty text, no picture and style 0 leave only the background at x 20 to sample.
    tip.SetMessage(QString(), QStringLiteral("Message"), true, false, 0);
    tip.show();
    const QImage image = Grab(&tip);
    const int h = image.height();
    const int x = 20;
    // Dark title band from y 0 to 39, white body from 40 to h - 41, light grey footer over the
    // last 40 rows; each boundary is sampled on both sides.
    EXPECT_EQ(ColorText(image.pixel(x, 5)), ColorText(QColor(49, 49, 49)));
    EXPECT_EQ(ColorText(image.pixel(x, 39)), ColorText(QColor(49, 49, 49)));
    EXPECT_EQ(ColorText(image.pixel(x, 40)), ColorText(QColor(255, 255, 255)));
    EXPECT_EQ(ColorText(image.pixel(x, h - 41)), ColorText(QColor(255, 255, 255)));
    EXPECT_EQ(ColorText(image.pixel(x, h - 40)), ColorText(QColor(243, 244, 247)));
    EXPECT_EQ(ColorText(image.pixel(x, h - 5)), ColorText(QColor(243, 244, 247)));
}

TEST_F(MessageBoxTest, LongTextWrapsAndTheBoxKeepsItsSize)
{
    CDlgTip shortBox;
    shortBox.SetMessage(QStringLiteral("Short."), QStringLiteral("Message"), false, true, 0x40);
    shortBox.show();
    const QSize size = shortBox.size();
    QLabel* label = shortBox.findChild<QLabel*>(QStringLiteral("textLabel"));
    const QRect labelPlace = label->geometry();

    CDlgTip longBox;
    longBox.SetMessage(
        QStringLiteral("The operation could not be completed on several devices because they did "
                       "not answer in time; check the network and try again."),
        QStringLiteral("Message"), false, true, 0x30);
    longBox.show();
    QLabel* longLabel = longBox.findChild<QLabel*>(QStringLiteral("textLabel"));
    // The long text must neither grow the box nor move the label; it wraps inside the same label
    // rectangle.
    EXPECT_EQ(longBox.size(), size);
    EXPECT_EQ(longLabel->geometry(), labelPlace);
    EXPECT_TRUE(longLabel->wordWrap());
    // A height for the label's width above one line's height shows the wrapped text needs more
    // than one line.
    EXPECT_GT(longLabel->heightForWidth(longLabel->width()), longLabel->fontMetrics().height())
        << "the text takes several lines";
}

TEST_F(MessageBoxTest, PressInTopBandDrags)
{
    CDlgTip tip;
    tip.SetMessage(QStringLiteral("Text"), QStringLiteral("Message"), false, true, 0x40);
    tip.move(200, 150);
    tip.show();
    // Waits until the window is exposed, so the presses below reach a window that is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    struct Case
    {
        int pressY;
        bool drags;
    };
    // Rows 0 to 39 lie in the title band and drag, rows from 40 down do not; a drag moves the box
    // by the mouse offset, here (85 - 60, 12) = (25, 12).
    for (const Case& c : {Case{0, true}, Case{39, true}, Case{40, false}, Case{120, false}}) {
        SCOPED_TRACE("press at y " + std::to_string(c.pressY));
        const QPoint before = tip.pos();
        QTest::mousePress(&tip, Qt::LeftButton, {}, QPoint(60, c.pressY));
        QTest::mouseMove(&tip, QPoint(85, c.pressY + 12));
        QTest::mouseRelease(&tip, Qt::LeftButton, {}, QPoint(85, c.pressY + 12));
        EXPECT_EQ(tip.pos(), c.drags ? before + QPoint(25, 12) : before);
    }
}

TEST_F(MessageBoxTest, SeamAnswersWithoutShowing)
{
    // Answers are used in the order queued: the first exec gets 2, the second gets 1.
    CDlgTip::setNextAnswer(2);
    CDlgTip::setNextAnswer(1);
    EXPECT_EQ(CDlgTip::pendingAnswerCount(), 2);

    CDlgTip question;
    question.SetMessage(QStringLiteral("Exit?"), QStringLiteral("Message"), true, true,
                        CDlgTip::kStyleQuestion);
    // exec returns the queued answer without showing the box, which is why it is not visible
    // afterwards.
    EXPECT_EQ(question.exec(), 2);
    EXPECT_FALSE(question.isVisible());

    CDlgTip info;
    info.SetMessage(QStringLiteral("Done."), QStringLiteral("Message"), false, true,
                    CDlgTip::kStyleInformation);
    EXPECT_EQ(info.exec(), 1);
    EXPECT_EQ(CDlgTip::pendingAnswerCount(), 0);

    const QList<CDlgTip::ShownMessage> shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Exit?"));
    EXPECT_EQ(shown[0].style, 0x20);
    EXPECT_TRUE(shown[0].twoButtons);
    EXPECT_EQ(shown[0].result, 2);
    // answeredBySeam tells a queued answer from a real click; the box a person answers below
    // records it as false.
    EXPECT_TRUE(shown[0].answeredBySeam);
    EXPECT_EQ(shown[1].text, QStringLiteral("Done."));
    EXPECT_EQ(shown[1].style, 0x40);
    EXPECT_FALSE(shown[1].twoButtons);

    // With the queue empty the box is shown again and waits for a person.
    CDlgTip real;
    real.SetMessage(QStringLiteral("Real"), QStringLiteral("Message"), false, true, 0x40);
    EXPECT_EQ(RunWith(real, [](CDlgTip& box) { QTest::mouseClick(Button(box, "okButton"), Qt::LeftButton); }),
              1);
    // The third entry shows that an exec shown for real is recorded as well.
    ASSERT_EQ(CDlgTip::shownMessages().size(), 3);
    EXPECT_FALSE(CDlgTip::shownMessages().last().answeredBySeam);
}

TEST_F(MessageBoxTest, ShowMessageFollowsTheConvention)
{
    // Two answers are queued, so neither ShowMessage call opens a box that would wait for input.
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    // ShowMessage takes only parent, text and style: the question gets two buttons and a picture,
    // the warning one button, and the title comes from the loaded language.
    EXPECT_EQ(CDlgTip::ShowMessage(nullptr, QStringLiteral("Exit?"), CDlgTip::kStyleQuestion), 1);
    EXPECT_EQ(CDlgTip::ShowMessage(nullptr, QStringLiteral("Failed."), CDlgTip::kStyleWarning), 1);
    const QList<CDlgTip::ShownMessage> shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, QStringLiteral("Fixture title")) << "the title is the translation of msg.Msg";
    EXPECT_TRUE(shown[0].twoButtons);
    EXPECT_TRUE(shown[0].showPicture);
    EXPECT_FALSE(shown[1].twoButtons);
    EXPECT_EQ(shown[1].style, 0x30);
}

} // namespace
