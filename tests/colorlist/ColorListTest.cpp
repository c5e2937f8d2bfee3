/*
 * Tests CMyColorListCtrlEx and its CMyColorHeadCtrlEx header on a shown three-column list, reading
 * pixels from a grab of the viewport. The fixture builds the list with 80-pixel columns and adds
 * checkable rows whose item data is their index, so tests can still identify rows after sorting.
 * Painting tests check parity row colours, the selection colour, one-pixel white frame lines, and
 * that nothing stays drawn where no row is. Other tests cover the resizable-column mask, scroll
 * bar positions, the check-all header and stable sorting.
 */
#include "CMyColorHeadCtrlEx.h"
#include "CMyColorListCtrlEx.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ColorListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh list per test: three 80-pixel columns in a 400 by 300 widget leave a strip to
        // the right of the last column.
        m_list = std::make_unique<CMyColorListCtrlEx>();
        m_list->setColumnCount(3);
        m_list->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (int c = 0; c < 3; ++c)
            m_list->setColumnWidth(c, 80);
        m_list->resize(400, 300);
    }

    // Rows are checkable with column 0 unticked, and each row's item data is its index, so 0, 1, 2
    // and so on identify rows after sorting or deleting.
    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* item = new QTreeWidgetItem({QString::number(i), QStringLiteral("b"), QStringLiteral("c")});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            CMyColorListCtrlEx::SetItemData(item, static_cast<std::uintptr_t>(i));
            m_list->addTopLevelItem(item);
        }
    }

    void Show()
    {
        m_list->show();
        // Painting happens only once the window is exposed; processEvents then flushes the pending
        // paints before any grab.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_list.get()));
        QCoreApplication::processEvents();
    }

    QImage Grab() { return m_list->viewport()->grab().toImage(); }

    // A point inside a cell, clear of its frame lines.
    QPoint CellPoint(int row, int column) const
    {
        // Offsetting 60 pixels into an 80-pixel column, at the row's middle height, keeps the
        // point away from the frame lines on all four sides.
        const QRect cell = m_list->visualItemRect(m_list->topLevelItem(row));
        return QPoint(m_list->header()->sectionViewportPosition(column) + 60, cell.top() + cell.height() / 2);
    }

    // Drags the divider at the right edge of the column by dx pixels.
    void DragDivider(int column, int dx)
    {
        QWidget* header = m_list->header()->viewport();
        // The last pixel of the section, where the header shows its resize handle.
        const int edge =
            m_list->header()->sectionViewportPosition(column) + m_list->header()->sectionSize(column) - 1;
        const QPoint from(edge, m_list->header()->height() / 2);
        QTest::mouseMove(header, from);
        QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, from);
        // The move is sent as a raw event with the left button held, so the header sees a drag
        // between the press and the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
                         header->mapToGlobal(QPointF(from + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(header, &move);
        QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    }

    std::unique_ptr<CMyColorListCtrlEx> m_list;
};

TEST_F(ColorListTest, RowsAreParityColouredAndSelectionHighlighted)
{
    AddRows(3);
    m_list->topLevelItem(2)->setSelected(true);
    Show();
    // The style's keyboard-focus frame of the current row is not part of the row colours.
    m_list->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    m_list->clearFocus();
    QCoreApplication::processEvents();
    const QImage image = Grab();
    // Even rows use 203,205,209, odd rows 180,186,192, and the selected row 112,180,255.
    EXPECT_EQ(image.pixelColor(CellPoint(0, 1)), QColor(203, 205, 209));
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1)), QColor(180, 186, 192));
    EXPECT_EQ(image.pixelColor(CellPoint(2, 1)), QColor(112, 180, 255));
    // The strip right of the last column keeps the parity colour, even for the selected row.
    const int stripX = m_list->header()->sectionViewportPosition(2) + 80 + 20;
    EXPECT_EQ(image.pixelColor(stripX, CellPoint(1, 1).y()), QColor(180, 186, 192));
    EXPECT_EQ(image.pixelColor(stripX, CellPoint(2, 1).y()), QColor(203, 205, 209));
    // A white frame line runs between cells.
    const QRect cell = m_list->visualItemRect(m_list->topLevelItem(1));
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1).x(), cell.top() - 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(m_list->header()->sectionViewportPosition(1) - 1, CellPoint(1, 1).y()),
              QColor(Qt::white));
    // The lines are one pixel wide: the first pixel inside a cell keeps the row colour.
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1).x(), cell.top()), QColor(180, 186, 192));
    EXPECT_EQ(image.pixelColor(m_list->header()->sectionViewportPosition(1), CellPoint(1, 1).y()),
              QColor(180, 186, 192));
    // Neighbours share one line: the bottom line lies on the row's last pixel row, where the row
    // below draws its top line.
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1).x(), cell.bottom() - 1), QColor(180, 186, 192));
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1).x(), cell.bottom()), QColor(Qt::white));
}

// RowBackground answers for a row index even before any rows exist. The text colour map is keyed
// by row, so only row 1 is red. The whole cell is scanned for any reddish pixel because the glyph
// positions depend on the font.
TEST_F(ColorListTest, RowTextColourComesFromTheMap)
{
    EXPECT_EQ(m_list->RowBackground(0), QColor(203, 205, 209));
    AddRows(2);
    m_list->itemTextColors.insert(1, QColor(200, 0, 0));
    m_list->topLevelItem(1)->setText(1, QStringLiteral("WWWWWWWWWW"));
    Show();
    const QImage image = Grab();
    bool red = false;
    const QRect cell = m_list->visualItemRect(m_list->topLevelItem(1));
    for (int x = m_list->header()->sectionViewportPosition(1);
         x < m_list->header()->sectionViewportPosition(2); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            red = red || (image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 80);
    EXPECT_TRUE(red);
}

// The base colour is set to a non-white value, so any white pixel would be a frame line. Sampling
// every third pixel of the empty viewport finds none.
TEST_F(ColorListTest, EmptyListPaintsNoFrames)
{
    QPalette base = m_list->palette();
    base.setColor(QPalette::Base, QColor(10, 20, 30));
    m_list->setPalette(base);
    Show();
    const QImage image = Grab();
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_NE(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

// The rectangle of the last row is taken before deletion. Afterwards both its middle and its
// bottom line, where a frame was drawn, must show only the base colour.
TEST_F(ColorListTest, DeletingARowLeavesNoStaleFrames)
{
    QPalette base = m_list->palette();
    base.setColor(QPalette::Base, QColor(10, 20, 30));
    m_list->setPalette(base);
    AddRows(3);
    Show();
    const QRect lastRow = m_list->visualItemRect(m_list->topLevelItem(2));
    delete m_list->takeTopLevelItem(2);
    QCoreApplication::processEvents();
    const QImage image = Grab();
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1).x(), lastRow.center().y()), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(CellPoint(1, 1).x(), lastRow.bottom()), QColor(10, 20, 30));
}

// Mask bit n allows column n to be resized, so 0b101 allows columns 0 and 2. Indexes wrap at 32,
// so 33 reads bit 1 (clear) and 32 reads bit 0 (set). A refused drag on column 1 keeps 80, column
// 0 grows 30 to 110, and column 2 shrinks 20 to 60.
TEST_F(ColorListTest, DividerDragsFollowTheResizableMask)
{
    AddRows(2);
    m_list->resizableColumns = 0b101;
    Show();
    EXPECT_FALSE(m_list->Header()->CanResizeSection(1));
    EXPECT_TRUE(m_list->Header()->CanResizeSection(2));
    EXPECT_FALSE(m_list->IsColumnResizable(33)); // modulo 32: bit 1
    EXPECT_TRUE(m_list->IsColumnResizable(32));  // bit 0

    DragDivider(1, 30);
    EXPECT_EQ(m_list->columnWidth(1), 80);
    DragDivider(0, 30);
    EXPECT_EQ(m_list->columnWidth(0), 110);
    DragDivider(2, -20);
    EXPECT_EQ(m_list->columnWidth(2), 60);

    // The owner may change the mask at any time.
    m_list->resizableColumns = 0b010;
    DragDivider(1, 10);
    EXPECT_EQ(m_list->columnWidth(1), 90);
    DragDivider(2, 10);
    EXPECT_EQ(m_list->columnWidth(2), 60);
}

// Three 300-pixel columns make 900 pixels in a 400-pixel widget, so a horizontal scroll bar
// exists. Moving the vertical thumb to the middle must leave the horizontal value at 250.
TEST_F(ColorListTest, VerticalThumbKeepsTheHorizontalPosition)
{
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, 300);
    AddRows(200);
    Show();
    m_list->horizontalScrollBar()->setValue(250);
    QScrollBar* vertical = m_list->verticalScrollBar();
    vertical->setSliderDown(true);
    vertical->setSliderPosition(vertical->maximum() / 2);
    vertical->setSliderDown(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_list->horizontalScrollBar()->value(), 250);
    EXPECT_EQ(vertical->value(), vertical->maximum() / 2);
    // Pixel steps: the thumb position is a pixel offset, not a row number.
    EXPECT_GT(vertical->maximum(), 200);
}

// The check-all picture is shown only when checkAllHeader is set. A click on header section 0 sets
// every row to the state opposite the picture, and each later row change rescans all rows to pick
// the picture again.
TEST_F(ColorListTest, CheckAllHeaderTogglesEveryRow)
{
    m_list->checkAllHeader = true;
    AddRows(3);
    Show();
    QHeaderView* header = m_list->header();
    const QPoint item0(header->sectionViewportPosition(0) + 20, header->height() / 2);
    const auto expectAll = [this](Qt::CheckState state) {
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(m_list->topLevelItem(r)->checkState(0), state) << r;
    };

    // No picture until a row changes; a click then shows the empty box and clears every row.
    EXPECT_EQ(m_list->Header()->ItemImage(0), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, item0);
    EXPECT_EQ(m_list->Header()->ItemImage(0), CMyColorHeadCtrlEx::kImageUnchecked);
    expectAll(Qt::Unchecked);
    m_list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(m_list->Header()->ItemImage(0), CMyColorHeadCtrlEx::kImageUnchecked);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, item0);
    EXPECT_EQ(m_list->Header()->ItemImage(0), CMyColorHeadCtrlEx::kImageChecked);
    expectAll(Qt::Checked);

    // A row change rescans: one clear row empties the box, all set fills it.
    m_list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(m_list->Header()->ItemImage(0), CMyColorHeadCtrlEx::kImageUnchecked);
    m_list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(m_list->Header()->ItemImage(0), CMyColorHeadCtrlEx::kImageChecked);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, item0);
    EXPECT_EQ(m_list->Header()->ItemImage(0), CMyColorHeadCtrlEx::kImageUnchecked);
    expectAll(Qt::Unchecked);
}

// Without checkAllHeader, a click on the header neither ticks rows nor sets a picture.
TEST_F(ColorListTest, CheckAllHeaderIsOffByDefault)
{
    AddRows(2);
    Show();
    QHeaderView* header = m_list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    EXPECT_EQ(m_list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(m_list->Header()->ItemImage(0), 0);
}

// The comparator gives negative, zero or positive from the parity of the item data, like a C-style
// compare. A stable sort keeps 0, 2, 4 and then 1, 3, 5, and the selection moves with the item
// whose data is 4, not with its old row.
TEST_F(ColorListTest, SortItemsIsStableAndKeepsTheSelection)
{
    AddRows(6);
    m_list->topLevelItem(4)->setSelected(true);
    // Even data first, odd after; equal keys keep their order.
    m_list->SortItems(
        [](std::uintptr_t a, std::uintptr_t b) { return static_cast<int>(a % 2) - static_cast<int>(b % 2); });
    const std::uintptr_t expected[] = {0, 2, 4, 1, 3, 5};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(m_list->ItemData(r), expected[r]);
    ASSERT_EQ(m_list->selectedItems().size(), 1);
    EXPECT_EQ(CMyColorListCtrlEx::ItemData(m_list->selectedItems().first()), 4u);
}

} // namespace
