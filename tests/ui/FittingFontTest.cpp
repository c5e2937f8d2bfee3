// The smaller font of controls whose text is too wide: the largest size that fits, never below
// the floor, and the program's size again once the text fits at it.
#include "FittingFont.h"

#include "CxSkinButton.h"
#include "GuiTestHelpers.h"
#include "ProgramFont.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Measures the text in the control's own font at a chosen pixel size, so the tests can size a
// control to make one size the largest that fits.
int WidthAt(const QWidget& control, const QString& text, int pixels)
{
    QFont font = control.font();
    font.setPixelSize(pixels);
    return QFontMetrics(font).horizontalAdvance(text);
}

class FittingFontTest : public ::testing::Test
{
protected:
    // The window is shown and waited on so geometry and font metrics are real. The button gets
    // four solid pictures as its skin.
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        m_label = new QLabel(m_window.get());
        m_button = new CxSkinButton(m_window.get());
        m_button->setGeometry(10, 100, 84, 35);
        m_button->SetSkin(gui_test::SolidPicture(Qt::white), gui_test::SolidPicture(Qt::gray),
                          gui_test::SolidPicture(Qt::white), gui_test::SolidPicture(Qt::gray));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<QWidget> m_window;
    QLabel* m_label = nullptr;
    CxSkinButton* m_button = nullptr;
};

TEST_F(FittingFontTest, ATooWideLabelTakesTheLargestSizeThatFits)
{
    const QString text = QStringLiteral("Configuration settings");
    // This check confirms the text at the program's size is wider than the room given, so FitLabel
    // really has to shrink it.
    const int full = WidthAt(*m_label, text, kProgramFontPixels);
    const int ten = WidthAt(*m_label, text, 10);
    ASSERT_LT(ten, full);
    // Room for the text at 10 pixels but not at 11.
    m_label->setGeometry(10, 10, ten, 20);
    m_label->setText(text);

    EXPECT_EQ(FittingFont::FitLabel(m_label), 10);
    EXPECT_EQ(m_label->font().pixelSize(), 10);
    EXPECT_LE(m_label->fontMetrics().horizontalAdvance(text), m_label->contentsRect().width());
}

TEST_F(FittingFontTest, TheProgramSizeComesBackWhenTheTextFitsAgain)
{
    m_label->setGeometry(10, 10, 60, 20);
    m_label->setText(QStringLiteral("A caption far too long for sixty pixels"));
    // Too long even at the floor, so the floor is returned rather than any smaller size.
    EXPECT_EQ(FittingFont::FitLabel(m_label), FittingFont::kFloorPixels) << "never below the floor";
    EXPECT_EQ(m_label->font().pixelSize(), FittingFont::kFloorPixels);

    // A shorter text, as another language brings it.
    m_label->setText(QStringLiteral("Short"));
    // Refitting after a shorter text restores the program's size, so a shrink does not stick to
    // the label.
    EXPECT_EQ(FittingFont::FitLabel(m_label), kProgramFontPixels);
    EXPECT_EQ(m_label->font().pixelSize(), kProgramFontPixels);
}

TEST_F(FittingFontTest, AWordWrappedLabelShrinksUntilItsLinesFitItsHeight)
{
    const QString text = QStringLiteral("Recording time per day for every channel");
    const auto wrappedAt = [this, &text](int pixels) {
        QFont font = m_label->font();
        font.setPixelSize(pixels);
        return QFontMetrics(font).boundingRect(QRect(0, 0, 120, 1000), Qt::TextWordWrap, text);
    };
    // As high as the text wrapped at the floor size, lower than it wrapped at the program's.
    const int height = wrappedAt(FittingFont::kFloorPixels).height();
    ASSERT_GT(wrappedAt(kProgramFontPixels).height(), height);
    m_label->setWordWrap(true);
    m_label->setText(text);
    // The height fits the text wrapped at the floor size, so some size between the floor and the
    // program's size is the answer.
    m_label->setGeometry(10, 10, 120, height);

    const int pixels = FittingFont::FitLabel(m_label);
    EXPECT_LT(pixels, kProgramFontPixels);
    EXPECT_LE(wrappedAt(pixels).height(), height);
    EXPECT_LE(wrappedAt(pixels).width(), 120);
    // One pixel larger overflows the height, which proves the returned size is the largest that
    // fits.
    EXPECT_GT(wrappedAt(pixels + 1).height(), height) << "the largest size that fits";
}

TEST_F(FittingFontTest, ASkinButtonCaptionShrinksInsteadOfBeingCut)
{
    const QString caption = QStringLiteral("Configuration");
    // Room for the caption at 10 pixels, not at the program's 11.
    m_button->resize(WidthAt(*m_button, caption, 10) + 2 * CxSkinButton::kCaptionInset, 35);
    ASSERT_GT(WidthAt(*m_button, caption, kProgramFontPixels), m_button->CaptionRoom());
    m_button->SetCaption(caption);

    EXPECT_EQ(FittingFont::FitCaption(m_button), 10);
    EXPECT_LE(m_button->fontMetrics().horizontalAdvance(caption), m_button->CaptionRoom());
    // Drawn whole, so the button makes no tooltip of the caption.
    gui_test::Grab(m_button);
    EXPECT_FALSE(m_button->HasToolTip());
}

TEST_F(FittingFontTest, PixelSizeForIsTheLargestFittingSize)
{
    QFont font = m_label->font();
    const QString text = QStringLiteral("Paramètres avancés");
    // Sweeps widths from 40 to 160 in steps of 7. The size must stay between the floor and the
    // program's size, fit unless it is the floor, and overflow one pixel larger unless it is the
    // program's size.
    for (int room = 40; room <= 160; room += 7) {
        const int pixels = FittingFont::PixelSizeFor(font, text, room);
        ASSERT_GE(pixels, FittingFont::kFloorPixels);
        ASSERT_LE(pixels, kProgramFontPixels);
        font.setPixelSize(pixels);
        if (pixels > FittingFont::kFloorPixels) {
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), room) << room;
        }
        if (pixels < kProgramFontPixels) {
            font.setPixelSize(pixels + 1);
            EXPECT_GT(QFontMetrics(font).horizontalAdvance(text), room) << room;
        }
    }
}

} // namespace
