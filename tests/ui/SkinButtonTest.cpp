/*
 * Tests CxSkinButton, a button painted from normal, pressed, hover and disabled pictures. The
 * fixture gives each face a solid colour, so one pixel of a grab shows which face is painted. It
 * also parks the mouse off the button, so every test starts without hover. Other tests use a
 * picture whose border columns each have their own colour to check how the picture is stretched or
 * cut. Long captions check eliding and the tooltip that then appears after a delay.
 */
#include "BitmapResources.h"
#include "CxSkinButton.h"
#include "GuiTestHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

using gui_test::ColorText;
using gui_test::Grab;
using gui_test::SolidPicture;

namespace {

// Solid face colours, different enough that one pixel tells which face is painted.
const QColor kNormal(10, 200, 10);
const QColor kPressed(10, 10, 200);
const QColor kHover(200, 200, 10);
const QColor kDisabled(120, 120, 120);

// A window holding one button at (20, 20), with room around it to move the mouse off it.
class SkinButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tooltip fade and animation are switched off, so tooltip checks do not depend on an
        // effect still running.
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
        m_window = std::make_unique<QWidget>();
        m_window->resize(300, 120);
        m_button = new CxSkinButton(m_window.get());
        m_button->setGeometry(20, 20, 120, 32);
        m_button->SetSkin(SolidPicture(kNormal), SolidPicture(kPressed), SolidPicture(kHover),
                          SolidPicture(kDisabled));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Parks the mouse outside the button, so no test starts with the button hovered.
        QTest::mouseMove(m_window.get(), QPoint(250, 100));
    }

    void TearDown() override
    {
        QToolTip::hideText();
        m_window.reset();
    }

    // Samples a point near the corner, away from where a caption would be drawn.
    QRgb CentrePixel() { return Grab(m_button).pixel(5, 5); }
    void HoverButton() { QTest::mouseMove(m_button, QPoint(60, 16)); }
    void LeaveButton() { QTest::mouseMove(m_window.get(), QPoint(250, 100)); }

    std::unique_ptr<QWidget> m_window;
    CxSkinButton* m_button = nullptr;
};

TEST_F(SkinButtonTest, FaceFollowsState)
{
    EXPECT_EQ(m_button->CurrentFace(), CxSkinButton::Face::Normal);
    EXPECT_EQ(CentrePixel(), kNormal.rgb());

    HoverButton();
    EXPECT_TRUE(m_button->IsHovering());
    EXPECT_EQ(m_button->CurrentFace(), CxSkinButton::Face::Hover);
    EXPECT_EQ(CentrePixel(), kHover.rgb());

    // A press ends hover tracking and starts press tracking, and the pressed face shows.
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_FALSE(m_button->IsHovering()) << "a press ends the hover tracking";
    EXPECT_TRUE(m_button->IsPressTracking());
    EXPECT_EQ(CentrePixel(), kPressed.rgb());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_FALSE(m_button->IsPressTracking());

    LeaveButton();
    EXPECT_FALSE(m_button->IsHovering());
    EXPECT_EQ(CentrePixel(), kNormal.rgb());

    // With the mouse gone, disabling switches to the disabled face.
    m_button->setEnabled(false);
    EXPECT_EQ(CentrePixel(), kDisabled.rgb());
}

TEST_F(SkinButtonTest, HoverWithoutHoverPictureShowsNormal)
{
    m_button->SetSkin(SolidPicture(kNormal), SolidPicture(kPressed), QImage(), SolidPicture(kDisabled));
    HoverButton();
    EXPECT_TRUE(m_button->IsHovering());
    EXPECT_EQ(CentrePixel(), kNormal.rgb());
}

TEST_F(SkinButtonTest, FaceModeOverridesState)
{
    struct Case
    {
        int mode;
        QColor expected;
    };
    // Modes 1 and 2 force the pressed and hover faces; 3 and out-of-range values such as -1 or 7
    // force the disabled face. Each mode must hold whether the button is idle, hovered or pressed.
    const Case cases[] = {{1, kPressed}, {2, kHover}, {3, kDisabled}, {-1, kDisabled}, {7, kDisabled}};
    for (const Case& c : cases) {
        SCOPED_TRACE("faceMode " + std::to_string(c.mode));
        m_button->setFaceMode(c.mode);
        EXPECT_EQ(m_button->faceMode(), c.mode);
        LeaveButton();
        EXPECT_EQ(ColorText(CentrePixel()), ColorText(c.expected)) << "idle";
        HoverButton();
        EXPECT_EQ(ColorText(CentrePixel()), ColorText(c.expected)) << "hovered";
        QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(60, 16));
        EXPECT_EQ(ColorText(CentrePixel()), ColorText(c.expected)) << "pressed";
        QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    }
    // Mode 0 hands the face back to the button's state.
    m_button->setFaceMode(0);
    LeaveButton();
    EXPECT_EQ(CentrePixel(), kNormal.rgb());
}

TEST_F(SkinButtonTest, MissingPicturesFallBackToButtonFace)
{
    m_button->SetSkin(QImage(), QImage(), QImage(), QImage());
    // Without pictures the palette's Button colour is painted, even when the button is disabled.
    const QRgb face = m_button->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(ColorText(CentrePixel()), ColorText(face));
    m_button->setEnabled(false);
    EXPECT_EQ(ColorText(CentrePixel()), ColorText(face)) << "disabled without a disabled picture";
}

TEST_F(SkinButtonTest, PressDragOffAndBack)
{
    QSignalSpy clicks(m_button, &CxSkinButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_TRUE(m_button->isDown());
    EXPECT_EQ(CentrePixel(), kPressed.rgb());

    // Dragging off with the button held releases the down state and shows the normal face; moving
    // back presses it again, as press tracking lasts until the release.
    QTest::mouseMove(m_button, QPoint(200, 60)); // off the button, left button held
    EXPECT_FALSE(m_button->isDown());
    EXPECT_EQ(CentrePixel(), kNormal.rgb());

    QTest::mouseMove(m_button, QPoint(30, 10)); // back on it
    EXPECT_TRUE(m_button->isDown());
    EXPECT_EQ(CentrePixel(), kPressed.rgb());

    QTest::mouseMove(m_button, QPoint(200, 60));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_EQ(clicks.count(), 0) << "releasing off the button does not click";
    EXPECT_FALSE(m_button->IsPressTracking());

    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinButtonTest, DoubleClickCountsAsSecondPress)
{
    QSignalSpy clicks(m_button, &CxSkinButton::clicked);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    // The second press of a double click arrives as a double-click event alone.
    QTest::mouseDClick(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    // The double-click event starts press tracking like a press, so its release clicks a second
    // time.
    EXPECT_TRUE(m_button->IsPressTracking());
    EXPECT_TRUE(m_button->isDown());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_EQ(clicks.count(), 2) << "both presses of a double click click the button";
    EXPECT_FALSE(m_button->isDown());
}

TEST_F(SkinButtonTest, FocusLossEndsPressTracking)
{
    QLineEdit* other = new QLineEdit(m_window.get());
    other->setGeometry(160, 20, 100, 24);
    other->show();
    m_button->setFocus();
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(60, 16));
    ASSERT_TRUE(m_button->IsPressTracking());
    // Moving focus to the edit drops press tracking and the down state without any release.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(m_button->IsPressTracking());
    EXPECT_FALSE(m_button->isDown());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(60, 16)); // the test's mouse state
}

// Each picture column gets its own colour, so every slice can be traced in the result.
QImage ColumnPicture(int width, int height)
{
    // Columns 0 to 9 are red rising 20 per column (20 to 200), the last ten are blue rising the
    // same way, and every other column is the same green; for an 88-wide picture the blue columns
    // are 78 to 87.
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        QColor color;
        if (x < 10)
            color = QColor(20 + x * 20, 0, 0);
        else if (x >= width - 10)
            color = QColor(0, 0, 20 + (x - (width - 10)) * 20);
        else
            color = QColor(0, 180, 0);
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, color.rgb());
    }
    return image;
}

TEST_F(SkinButtonTest, ThreeSliceStretchKeepsBorders)
{
    struct Case
    {
        int width;
        int height;
    };
    // Wider, the same, taller and much wider sizes; at 40 wide only 20 green middle columns
    // remain.
    const Case cases[] = {{120, 32}, {88, 32}, {200, 45}, {40, 24}, {300, 32}};
    const QImage picture = ColumnPicture(88, 32);
    m_button->SetSkin(picture, picture, picture, picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        m_button->resize(c.width, c.height);
        const QImage grabbed = Grab(m_button);
        ASSERT_EQ(grabbed.size(), QSize(c.width, c.height));
        // At the top, middle and bottom rows the outer 10 columns must copy the picture's border
        // columns one to one, and everything between them must be the green middle: only the
        // middle slice stretches across.
        for (int y : {0, c.height / 2, c.height - 1}) {
            for (int x = 0; x < 10; ++x) {
                EXPECT_EQ(ColorText(grabbed.pixel(x, y)), ColorText(picture.pixel(x, 0))) << "left x " << x;
                // Button border column c - 10 + x shows picture column 78 + x; at width 120,
                // column 110 shows picture column 78.
                EXPECT_EQ(ColorText(grabbed.pixel(c.width - 10 + x, y)), ColorText(picture.pixel(78 + x, 0)))
                    << "right x " << x;
            }
            for (int x = 10; x < c.width - 10; ++x)
                ASSERT_EQ(ColorText(grabbed.pixel(x, y)), ColorText(QColor(0, 180, 0))) << "middle x " << x;
        }
    }
}

TEST_F(SkinButtonTest, StandardSkinAt120KeepsCrispBorders)
{
    m_button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                      BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    // Converted to RGB32 so its pixels compare directly with a grab.
    const QImage normal = m_button->Picture(CxSkinButton::Face::Normal).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(normal.size(), QSize(88, 32));
    m_button->resize(120, 32);
    const QImage grabbed = Grab(m_button);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(grabbed.pixel(x, y), normal.pixel(x, y)) << x << "," << y;
            // At 120 wide, button columns 110 to 119 must equal picture columns 78 to 87 on every
            // row, with no blending at the borders.
            ASSERT_EQ(grabbed.pixel(110 + x, y), normal.pixel(78 + x, y)) << x << "," << y;
        }
    }
}

TEST_F(SkinButtonTest, UnstretchedPictureIsCutAtTheButton)
{
    const QImage picture = ColumnPicture(88, 32);
    m_button->SetSkin(picture, picture, picture, picture);
    // Without stretch the picture is drawn at its own size from the top-left, so a 50 x 20 button
    // shows the picture's first 50 columns unchanged.
    m_button->SetStretch(false);
    m_button->resize(50, 20);
    const QImage grabbed = Grab(m_button);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(grabbed.pixel(x, 10), picture.pixel(x, 10)) << x;
}

TEST_F(SkinButtonTest, ResourceSkinsHaveTheirSizes)
{
    struct Case
    {
        int id;
        QSize size;
    };
    const Case cases[] = {
        {BitmapResources::kStandardNormal, {88, 32}}, {BitmapResources::kStandardPressed, {88, 32}},
        {BitmapResources::kStandardHover, {88, 32}},  {BitmapResources::kStandardDisabled, {88, 32}},
        {BitmapResources::kCloseNormal, {20, 20}},    {BitmapResources::kClosePressed, {20, 20}},
        {BitmapResources::kCloseHover, {20, 20}},     {BitmapResources::kWarning, {80, 78}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapResources::Load(c.id).size(), c.size) << c.id;
    // An id with no picture behind it loads a null image.
    EXPECT_TRUE(BitmapResources::Load(1183).isNull()) << "unknown numbers load nothing";

    // The four standard faces differ from each other.
    const QImage normal = BitmapResources::Load(BitmapResources::kStandardNormal);
    EXPECT_NE(normal, BitmapResources::Load(BitmapResources::kStandardPressed));
    EXPECT_NE(normal, BitmapResources::Load(BitmapResources::kStandardHover));
    EXPECT_NE(normal, BitmapResources::Load(BitmapResources::kStandardDisabled));
}

TEST_F(SkinButtonTest, SetSkinResetsBorderStretchAndFocusInset)
{
    const QImage picture = ColumnPicture(88, 32);
    m_button->SetBorder(true);
    m_button->SetStretch(false);
    m_button->SetFocusInset(3);
    // SetSkin, called after SetBorder, SetStretch and SetFocusInset, turns stretch back on and the
    // border and focus inset off, even though the button has focus.
    m_button->SetSkin(picture, picture, picture, picture);
    m_button->setFocus();
    m_button->resize(120, 32);
    const QImage grabbed = Grab(m_button);
    // Stretched, no edge and no focus rectangle: the picture's own columns at both sides.
    EXPECT_EQ(grabbed.pixel(0, 0), picture.pixel(0, 0));
    EXPECT_EQ(grabbed.pixel(3, 10), picture.pixel(3, 10));
    // Button column 119 showing picture column 87 proves the 88-wide picture was stretched to 120.
    EXPECT_EQ(grabbed.pixel(119, 31), picture.pixel(87, 31));
}

TEST_F(SkinButtonTest, CaptionIsCentredAndCutWithEllipsis)
{
    // A forced pressed face with white text makes every caption pixel differ from kPressed, so the
    // caption's horizontal extent can be measured.
    m_button->setFaceMode(1);
    m_button->SetTextColor(Qt::white);
    m_button->SetCaption(QStringLiteral("OK"));
    QImage grabbed = Grab(m_button);
    int minX = 1000;
    int maxX = -1;
    for (int y = 0; y < grabbed.height(); ++y)
        for (int x = 0; x < grabbed.width(); ++x)
            if (grabbed.pixel(x, y) != kPressed.rgb()) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0) << "caption drawn";
    // The caption's middle must lie within 3 pixels of 60, the centre of the 120-wide button.
    EXPECT_NEAR((minX + maxX) / 2.0, 60.0, 3.0) << "centred";
    EXPECT_FALSE(m_button->HasToolTip()) << "a caption that fits needs no tooltip";

    const QString longCaption = QStringLiteral("A caption far too long for this button");
    m_button->SetCaption(longCaption);
    grabbed = Grab(m_button);
    // Nothing is drawn in the two-pixel margins.
    for (int y = 0; y < grabbed.height(); ++y)
        for (int x : {0, 1, 118, 119})
            ASSERT_EQ(grabbed.pixel(x, y), kPressed.rgb()) << x << "," << y;
    const QFontMetrics metrics(m_button->font());
    // 116 is 120 less two 2-pixel margins; eliding at that width ends in an ellipsis, so the
    // caption cannot fit.
    EXPECT_TRUE(metrics.elidedText(longCaption, Qt::ElideRight, 116).endsWith(QChar(0x2026)));
    EXPECT_TRUE(m_button->HasToolTip());
    EXPECT_EQ(m_button->ToolTipText(), longCaption) << "the tooltip shows the caption whole";
}

TEST_F(SkinButtonTest, ClippedCaptionTooltipAppearsAfterDelay)
{
    const QString longCaption = QStringLiteral("Modify the network parameters");
    m_button->SetCaption(longCaption);
    // Forces a paint now, as the other caption tests do through a grab, before the tooltip state
    // is checked.
    m_button->repaint();
    ASSERT_TRUE(m_button->HasToolTip());
    // The delay is 600 ms; showing is then awaited for up to 5 seconds.
    EXPECT_EQ(m_button->ToolTipDelay(), 600);

    HoverButton();
    // Right after hovering no tooltip is up yet, because the delay has to pass first.
    EXPECT_FALSE(QToolTip::isVisible()) << "not at once";
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    EXPECT_EQ(QToolTip::text(), longCaption);

    LeaveButton();
    // Leaving the button takes the tooltip down.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
}

TEST_F(SkinButtonTest, CaptionTooltipGoesWhenTheCaptionFitsAgain)
{
    m_button->SetCaption(QStringLiteral("A caption far too long for this button"));
    m_button->repaint();
    ASSERT_EQ(m_button->ToolTipText(), QStringLiteral("A caption far too long for this button"));
    // A caption that fits again clears the tooltip that the clipped caption had set.
    m_button->SetCaption(QStringLiteral("Short"));
    m_button->repaint();
    EXPECT_TRUE(m_button->ToolTipText().isEmpty());

    // A tooltip the owner set stays, whatever the caption.
    m_button->SetToolTipText(QStringLiteral("Search the LAN"));
    m_button->repaint();
    EXPECT_EQ(m_button->ToolTipText(), QStringLiteral("Search the LAN"));
    // Hovering then shows the owner's text, not the caption.
    HoverButton();
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Search the LAN"));
}

} // namespace
