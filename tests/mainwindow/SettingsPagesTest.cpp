/*
 * Tests settings pages and picture controls built on their own, without the main window. It covers
 * the language page's key-to-row mapping and its combo, and the columns page's box layout and
 * mask. It also covers the search page's period combo, and how picture controls draw or shrink.
 * Each page is given its values through setters before it is shown, and read back through its
 * getters or child widgets.
 */
#include "CDlgMsg.h"
#include "CDlgSetDevInfo.h"
#include "CDlgSetLanguage.h"
#include "CDlgSetSearchParam.h"
#include "CPictureEx.h"
#include "Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Matching ignores case: "eng" and "ENG" both give row 0. A key with a suffix ("eng.lang") or an
// empty key gives 26, the same row as "Tu", so only whole keys match.
TEST(SettingsLanguagePage, KeyNamesTheRowOfItsFileIgnoringCase)
{
    const struct
    {
        const char* key;
        int row;
    } cases[] = {{"eng", 0}, {"ENG", 0},   {"chs", 1}, {"cht", 2}, {"Tr", 10},
                 {"Tu", 26}, {"Thai", 25}, {"fa", 17}, {"", 26},   {"eng.lang", 26}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgSetLanguage::LanguageRowOfKey(QString::fromLatin1(c.key)), c.row) << c.key;
}

TEST(SettingsLanguagePage, ShowsTheCurrentLanguageOrNoSelection)
{
    QWidget owner;
    // The page is a child of owner, so Qt deletes it together with owner.
    auto* page = new CDlgSetLanguage(&owner);
    page->SetLanguages({{0, {QStringLiteral("English"), QStringLiteral("eng")}},
                        {1, {QStringLiteral("Deutsch"), QStringLiteral("Ge")}},
                        {2, {QStringLiteral("Klingon"), QStringLiteral("tlh")}}});
    // Index 8 ends up on Deutsch and reads back as 8. The Klingon entry, whose key names no row,
    // carries kNoLanguageRow as its data.
    page->SetLanguageIndex(8);
    owner.show();
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("languageCombo"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemData(2).toInt(), CDlgSetLanguage::kNoLanguageRow);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(page->SelectedLanguage(), 8);

    // The current language is not in the list: nothing selected, which applies as row 0.
    page->hide();
    // The index is set while the page is hidden and checked after it shows again.
    page->SetLanguageIndex(5);
    page->show();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(page->SelectedLanguage(), 0);
    // The list is filled once only.
    EXPECT_EQ(combo->count(), 3);
}

TEST(SettingsColumnsPage, ModelBoxHiddenClosesTheGap)
{
    for (const bool modelShown : {true, false}) {
        QWidget owner;
        auto* page = new CDlgSetDevInfo(&owner);
        // Places are taken before SetModelColumnShown, so they are those of the layout as
        // designed.
        const QRect modelPlace = page->Box(8)->geometry();
        const QRect cloudPlace = page->Box(9)->geometry();
        const QRect startPlace = page->Box(11)->geometry();
        const QRect loginPlace = page->Box(13)->geometry();
        page->SetModelColumnShown(modelShown);
        // 0x2106 sets bits 1, 2, 8 and 13. With the model box hidden, boxes 9, 11 and 13 each move
        // into the place of the box before them.
        page->SetColumnMask(0x2106);
        owner.show();
        EXPECT_EQ(page->Box(8)->isVisible(), modelShown);
        EXPECT_EQ(page->Box(9)->geometry(), modelShown ? cloudPlace : modelPlace);
        EXPECT_EQ(page->Box(11)->geometry(), modelShown ? startPlace : cloudPlace);
        EXPECT_EQ(page->Box(13)->geometry(), modelShown ? loginPlace : startPlace);
        for (int bit = 1; bit <= 13; ++bit)
            EXPECT_EQ(page->Box(bit)->isChecked(), ((0x2106 >> bit) & 1) == 1) << bit;
        // The mask read back never carries bit 0, and disabled boxes still count.
        EXPECT_EQ(page->GetMask(), 0x2106u);
        // Boxes 1, 2 and 13 are disabled whatever the mask, while box 3 stays enabled.
        EXPECT_FALSE(page->Box(1)->isEnabled());
        EXPECT_FALSE(page->Box(2)->isEnabled());
        EXPECT_FALSE(page->Box(13)->isEnabled());
        EXPECT_TRUE(page->Box(3)->isEnabled());
    }
}

TEST(SettingsSearchPage, PeriodListFillsTheComboAndSelectsTheMinutes)
{
    QWidget owner;
    auto* page = new CDlgSetSearchParam(&owner);
    page->SetPeriods({5, 10, 30});
    page->SetPeriodic(1);
    page->SetMinutes(10);
    owner.show();
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("periodCombo"));
    auto* box = page->findChild<QCheckBox*>(QStringLiteral("autoSearchCheck"));
    ASSERT_EQ(combo->count(), 3);
    // Minutes 10 is the second period in {5, 10, 30}, so index 1 is selected.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(combo->isEnabled());
    combo->setCurrentIndex(2);
    // ReadPage copies the widgets' state into Periodic and Minutes. Without it, the getters would
    // not reflect the new choice of 30.
    page->ReadPage();
    EXPECT_EQ(page->Periodic(), 1);
    EXPECT_EQ(page->Minutes(), 30);
    // The hidden free entry is never shown.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("minuteEdit"))->isVisible());
}

TEST(SettingsSearchPage, EmptyPeriodListDisablesAutoSearch)
{
    QWidget owner;
    auto* page = new CDlgSetSearchParam(&owner);
    // No SetPeriods call is made, so the period list is empty. Even with periodic 1 and minutes 10
    // set, the box ends up disabled and unchecked, and ReadPage gives 0 and 0.
    page->SetPeriodic(1);
    page->SetMinutes(10);
    owner.show();
    auto* box = page->findChild<QCheckBox*>(QStringLiteral("autoSearchCheck"));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    // Its caption is the box's own: disabled with it.
    EXPECT_EQ(box->text(), CLanguage::Text("tx.Auto_search"));
    EXPECT_FALSE(page->findChild<QComboBox*>(QStringLiteral("periodCombo"))->isEnabled());
    page->ReadPage();
    EXPECT_EQ(page->Periodic(), 0);
    EXPECT_EQ(page->Minutes(), 0);
}

TEST(PictureControls, PictureStaticPaintsWholePictureOrItsSourceRectangle)
{
    // The picture's left half (x 0–9) is red and its right half (x 10–19) is blue.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QImage right(10, 10, QImage::Format_RGB32);
    right.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, right.pixel(0, 0));

    CPictureEx control;
    control.resize(20, 10);
    EXPECT_EQ(control.PictureWidth(), 0);
    control.SetPicture(picture);
    EXPECT_EQ(control.PictureWidth(), 20);
    // With no source rectangle, the whole picture fills the 20×10 control, so x = 15 falls in the
    // blue half.
    EXPECT_EQ(QColor(control.grab().toImage().pixel(15, 5)), QColor(Qt::blue));
    control.SetSourceRect(QRect(10, 0, 10, 10));
    // Only the right half is drawn now. Whether it is drawn at its size or stretched, x = 2 falls
    // inside it, where the whole picture would show red.
    EXPECT_EQ(QColor(control.grab().toImage().pixel(2, 5)), QColor(Qt::blue));
    // Unloading drops the picture and leaves a white background.
    control.UnLoad();
    EXPECT_EQ(control.PictureWidth(), 0);
    EXPECT_EQ(control.BackgroundColor(), QColor(Qt::white));
}

TEST(PictureControls, PicturePanelWithoutPictureShrinksToNothing)
{
    CDlgMsg panel;
    EXPECT_EQ(panel.Picture()->PictureWidth(), 0);
    EXPECT_EQ(panel.size(), QSize(0, 0));
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
