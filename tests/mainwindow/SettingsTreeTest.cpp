#include "CDlgMainMenu.h"
#include "CDlgSetting.h"
#include "CxSkinButton.h"
#include "OpenMainWindowTest.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

// The settings window's page tree as the user sees it, left to right and right to left: one
// highlighted entry, the current page's, whatever the way of switching; the selected entry's
// icon and expand arrow stand out from its highlight.
namespace {

constexpr int kEnglish = 0;
constexpr int kPersian = 17;
constexpr int kArabic = 20;
constexpr int kHebrew = 23;

using Page = CDlgSetting::Page;

class SettingsTreeTest : public OpenMainWindowTest<::testing::TestWithParam<int>>
{
protected:
    void SetUp() override
    {
        OpenMainWindowTest::SetUp();
        SetLanguage(GetParam());
        QTest::mouseClick(m_window->MainMenu()->SettingButton(), Qt::LeftButton);
        Settle();
        m_setting = m_window->Setting();
        m_tree = m_setting->PageTree();
    }

    // The tree's item of a page.
    QTreeWidgetItem* ItemOf(Page page) const
    {
        QTreeWidgetItem* root = m_tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->data(0, Qt::UserRole).toInt() == static_cast<int>(page))
                return root->child(i);
        }
        return nullptr;
    }

    // What the window shows, as the screen shows it (the window's own backing store, not a
    // fresh paint): a stale highlight stays in it until the tree repaints the row.
    QImage Shown(const char* name) const
    {
        Settle();
        const QImage picture = m_setting->screen()->grabWindow(m_setting->winId()).toImage();
        const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(QStringLiteral("%1/settings-tree-%2-%3.png")
                             .arg(folder)
                             .arg(GetParam())
                             .arg(QLatin1String(name)));
        }
        return picture;
    }

    // The rows of the tree that show any of the highlight colour in the window's picture, across
    // the tree's whole width (the branch area beside the entry included).
    QList<QTreeWidgetItem*> HighlightedRows(const QImage& picture) const
    {
        QList<QTreeWidgetItem*> rows;
        for (QTreeWidgetItem* item : Items()) {
            if (HighlightedPixels(picture, item).count(true) > 2)
                rows << item;
        }
        return rows;
    }

    // Whether the row is highlighted at both of its ends, in the window's picture.
    bool HighlightedEndToEnd(const QImage& picture, QTreeWidgetItem* item) const
    {
        const QList<bool> pixels = HighlightedPixels(picture, item);
        return pixels.size() > 4 && pixels.at(1) && pixels.at(pixels.size() - 2);
    }

    QList<QTreeWidgetItem*> Items() const
    {
        QList<QTreeWidgetItem*> items{m_tree->topLevelItem(0)};
        for (int i = 0; i < m_tree->topLevelItem(0)->childCount(); ++i)
            items << m_tree->topLevelItem(0)->child(i);
        return items;
    }

    // Along the middle of the item's row, from the tree's left edge to its right: whether each
    // pixel shows the highlight colour (the style may shade it by a step or two).
    QList<bool> HighlightedPixels(const QImage& picture, QTreeWidgetItem* item) const
    {
        const QColor highlight = m_tree->palette().color(QPalette::Active, QPalette::Highlight);
        const QPoint viewport = m_tree->viewport()->mapTo(m_setting, QPoint(0, 0));
        const int y = m_tree->visualItemRect(item).center().y() + viewport.y();
        QList<bool> pixels;
        for (int x = viewport.x(); x < viewport.x() + m_tree->viewport()->width(); ++x) {
            const QColor shown(picture.pixel(x, y));
            pixels << (std::abs(shown.red() - highlight.red()) + std::abs(shown.green() - highlight.green()) +
                           std::abs(shown.blue() - highlight.blue()) <=
                       6);
        }
        return pixels;
    }

    CDlgSetting* m_setting = nullptr;
    QTreeWidget* m_tree = nullptr;
};

TEST_P(SettingsTreeTest, OnlyTheCurrentPagesEntryIsHighlightedAfterEverySwitch)
{
    const struct
    {
        Page page;
        const char* name;
    } pages[] = {{Page::SearchParam, "search"},
                 {Page::DevInfo, "columns"},
                 {Page::About, "about"},
                 {Page::Language, "language"},
                 {Page::About, "about-again"}};
    EXPECT_EQ(HighlightedRows(Shown("opened")), QList<QTreeWidgetItem*>{ItemOf(Page::Language)});
    // As the user switches: a click on the entry.
    for (const auto& page : pages) {
        QTreeWidgetItem* item = ItemOf(page.page);
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_tree->visualItemRect(item).center());
        EXPECT_EQ(m_setting->CurrentPage(), page.page) << page.name;
        EXPECT_EQ(m_tree->selectedItems(), QList<QTreeWidgetItem*>{item}) << page.name;
        const QImage shown = Shown(page.name);
        EXPECT_EQ(HighlightedRows(shown), QList<QTreeWidgetItem*>{item}) << page.name;
        EXPECT_TRUE(HighlightedEndToEnd(shown, item)) << page.name;
    }
    // As the window switches by itself.
    for (const auto& page : pages) {
        m_setting->SwitchPage(page.page);
        EXPECT_EQ(m_tree->selectedItems(), QList<QTreeWidgetItem*>{ItemOf(page.page)}) << page.name;
        const QImage shown = Shown(page.name);
        EXPECT_EQ(HighlightedRows(shown), QList<QTreeWidgetItem*>{ItemOf(page.page)}) << page.name;
        EXPECT_TRUE(HighlightedEndToEnd(shown, ItemOf(page.page))) << page.name;
    }
}

// Pixels of a strip of the row (from x, width wide, tree viewport coordinates) that differ from
// the colour by more than a faint shade: the ink of an icon or an arrow drawn on it.
int InkOn(const QImage& picture, const QRect& strip, const QColor& colour)
{
    int ink = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QColor shown(picture.pixel(x, y));
            if (std::abs(shown.red() - colour.red()) + std::abs(shown.green() - colour.green()) +
                    std::abs(shown.blue() - colour.blue()) >
                200)
                ++ink;
        }
    }
    return ink;
}

TEST_P(SettingsTreeTest, SelectedEntrysIconAndExpandArrowStandOutFromTheHighlight)
{
    const QColor highlight = m_tree->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor treeColour = m_tree->palette().color(QPalette::Base);
    const QPoint viewport = m_tree->viewport()->mapTo(m_setting, QPoint(0, 0));
    const bool rightToLeft = m_tree->isRightToLeft();
    // The icon stands at the entry's leading end, the arrow in the indentation before it.
    const auto iconStrip = [&](QTreeWidgetItem* item) {
        const QRect entry = m_tree->visualItemRect(item).translated(viewport);
        const int width = m_tree->iconSize().width() + 4;
        return QRect(rightToLeft ? entry.right() + 1 - width : entry.left(), entry.top() + 2, width,
                     entry.height() - 4);
    };
    const auto arrowStrip = [&](QTreeWidgetItem* item) {
        const QRect entry = m_tree->visualItemRect(item).translated(viewport);
        const int width = m_tree->indentation();
        return QRect(rightToLeft ? entry.right() + 1 : entry.left() - width, entry.top() + 2, width,
                     entry.height() - 4);
    };
    for (const Page page : {Page::Language, Page::SearchParam, Page::DevInfo, Page::About}) {
        m_setting->SwitchPage(page);
        const QImage shown = Shown("icons");
        EXPECT_GE(InkOn(shown, iconStrip(ItemOf(page)), highlight), 12) << static_cast<int>(page);
    }
    // The root's arrow: on the tree's colour, then on the highlight when the root is selected
    // (a click on the root selects it and switches nothing).
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    EXPECT_GE(InkOn(Shown("arrow"), arrowStrip(root), treeColour), 8);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      m_tree->visualItemRect(root).center());
    ASSERT_EQ(m_tree->selectedItems(), QList<QTreeWidgetItem*>{root});
    EXPECT_EQ(m_setting->CurrentPage(), Page::About);
    const QImage selected = Shown("arrow-selected");
    EXPECT_GE(InkOn(selected, arrowStrip(root), highlight), 8);
    EXPECT_EQ(HighlightedRows(selected), QList<QTreeWidgetItem*>{root});
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsTreeTest, ::testing::Values(kEnglish, kPersian, kArabic, kHebrew),
                         [](const ::testing::TestParamInfo<int>& language) {
                             switch (language.param) {
                             case kPersian:
                                 return std::string("Persian");
                             case kArabic:
                                 return std::string("Arabic");
                             case kHebrew:
                                 return std::string("Hebrew");
                             default:
                                 return std::string("English");
                             }
                         });

} // namespace
