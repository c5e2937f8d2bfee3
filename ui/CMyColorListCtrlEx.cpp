#include "CMyColorListCtrlEx.h"

#include "CMyColorHeadCtrlEx.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

namespace {

// Cells paint their texts and check boxes only: the row colour is the list's, so neither hover
// nor focus effects of the style may tint it. Texts take their column's alignment, and the
// program's direction although the list itself stays left to right.
class PlainCellDelegate final : public QStyledItemDelegate
{
public:
    explicit PlainCellDelegate(CMyColorListCtrlEx* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = m_list->ColumnAlignment(index.column());
        option->textElideMode = m_list->ColumnElideMode(index.column());
        option->direction = QGuiApplication::layoutDirection();
    }

private:
    const CMyColorListCtrlEx* m_list;
};

} // namespace

CMyColorListCtrlEx::CMyColorListCtrlEx(QWidget* parent)
    : QTreeWidget(parent), m_header(new CMyColorHeadCtrlEx(this))
{
    // Columns, scroll bars and the cell frames keep their places in a right-to-left program; only
    // the texts in the cells and headings run right to left (the delegate and the header).
    setLayoutDirection(Qt::LeftToRight);
    setHeader(m_header);
    setItemDelegate(new PlainCellDelegate(this));
    // Header clicks reach the owner (column sorting) and the check-all box.
    m_header->setSectionsClickable(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging a thumb moves the content pixel by pixel along that axis only.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);

    // A finished divider drag and a removed row repaint everything, so no frame stays behind.
    connect(m_header, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { viewport()->update(); });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) { OnHeaderClicked(section); });
    connect(this, &QTreeWidget::itemChanged, this, [this] { OnItemChanged(); });
}

CMyColorListCtrlEx::~CMyColorListCtrlEx() = default;

void CMyColorListCtrlEx::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    m_columnAlignments.insert(column, alignment);
    headerItem()->setTextAlignment(column, alignment);
    viewport()->update();
}

Qt::Alignment CMyColorListCtrlEx::ColumnAlignment(int column) const
{
    return m_columnAlignments.value(column, Qt::AlignLeft | Qt::AlignVCenter);
}

void CMyColorListCtrlEx::SetColumnElideMode(int column, Qt::TextElideMode mode)
{
    m_columnElideModes.insert(column, mode);
    viewport()->update();
}

Qt::TextElideMode CMyColorListCtrlEx::ColumnElideMode(int column) const
{
    return m_columnElideModes.value(column, textElideMode());
}

bool CMyColorListCtrlEx::IsColumnResizable(int column) const
{
    if (column < 0)
        return false;
    return ((resizableColumns >> (static_cast<unsigned>(column) % 32u)) & 1u) != 0;
}

QColor CMyColorListCtrlEx::RowBackground(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    if (item != nullptr && item->isSelected())
        return selectedRowColor;
    return StripColor(row);
}

QColor CMyColorListCtrlEx::StripColor(int row) const
{
    return row % 2 == 0 ? evenRowColor : oddRowColor;
}

void CMyColorListCtrlEx::SetItemData(QTreeWidgetItem* item, std::uintptr_t data)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
}

std::uintptr_t CMyColorListCtrlEx::ItemData(const QTreeWidgetItem* item)
{
    if (item == nullptr)
        return 0;
    return static_cast<std::uintptr_t>(item->data(0, Qt::UserRole).toULongLong());
}

std::uintptr_t CMyColorListCtrlEx::ItemData(int row) const
{
    return ItemData(topLevelItem(row));
}

void CMyColorListCtrlEx::SortItems(const CompareFunc& compare)
{
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    std::vector<std::pair<std::uintptr_t, QTreeWidgetItem*>> keyed;
    keyed.reserve(static_cast<std::size_t>(rows.size()));
    for (QTreeWidgetItem* row : rows)
        keyed.emplace_back(ItemData(row), row);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&compare](const auto& a, const auto& b) { return compare(a.first, b.first) < 0; });
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = keyed[static_cast<std::size_t>(i)].second;
    addTopLevelItems(rows);
    if (current != nullptr)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

void CMyColorListCtrlEx::SetAllChecked(bool checked)
{
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setCheckState(0, state);
}

void CMyColorListCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const int row = index.row();
    const QColor background = RowBackground(row);
    painter->fillRect(option.rect, background);

    QStyleOptionViewItem rowOption = option;
    const auto textColor = itemTextColors.constFind(row);
    const QColor text = textColor != itemTextColors.constEnd() ? *textColor : palette().color(QPalette::Text);
    // The style paints a selection in the highlight colour; make that the row's own colour so that
    // focus changes never alter it.
    rowOption.palette.setColor(QPalette::Highlight, background);
    rowOption.palette.setColor(QPalette::HighlightedText, text);
    rowOption.palette.setColor(QPalette::Text, text);
    rowOption.palette.setColor(QPalette::AlternateBase, background);
    QTreeWidget::drawRow(painter, rowOption, index);
}

bool CMyColorListCtrlEx::viewportEvent(QEvent* event)
{
    // Rows keep their own colours under the mouse: the view never learns of a hovered row.
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverEnter || type == QEvent::HoverMove || type == QEvent::HoverLeave)
        return false;
    return QTreeWidget::viewportEvent(event);
}

void CMyColorListCtrlEx::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    if (drawCellFrames && topLevelItemCount() > 0 && m_header->count() > 0)
        PaintCellFrames();
}

void CMyColorListCtrlEx::PaintCellFrames()
{
    const int rowHeight = this->rowHeight(model()->index(0, 0));
    if (rowHeight <= 0)
        return;
    const int columns = m_header->count();
    const int clientRight = viewport()->width();
    const int offset = verticalScrollBar()->value();
    const int firstRow = std::max(0, offset / rowHeight);
    const int lastRow = std::min(topLevelItemCount() - 1, (offset + viewport()->height()) / rowHeight);

    QPainter painter(viewport());
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = row * rowHeight - offset;
        for (int column = 0; column < columns; ++column) {
            const int left = m_header->sectionViewportPosition(column);
            // Left and top edges moved out by one pixel, so neighbours share their lines. A stroked
            // rectangle covers one pixel more than its size, so the frame of the cell grown by one
            // pixel is drawn at the cell's own size.
            painter.drawRect(QRect(left - 1, top - 1, m_header->sectionSize(column), rowHeight));
        }
        const int lastRight =
            m_header->sectionViewportPosition(columns - 1) + m_header->sectionSize(columns - 1);
        if (lastRight < clientRight) {
            const QRect strip(lastRight, top - 1, clientRight - lastRight, rowHeight + 1);
            painter.fillRect(strip, StripColor(row));
            painter.drawRect(strip.adjusted(0, 0, -1, -1));
        }
    }
}

void CMyColorListCtrlEx::OnHeaderClicked(int section)
{
    if (!checkAllHeader || section != 0)
        return;
    const int image = m_header->ItemImage(0) == CMyColorHeadCtrlEx::kImageUnchecked
                          ? CMyColorHeadCtrlEx::kImageChecked
                          : CMyColorHeadCtrlEx::kImageUnchecked;
    m_header->SetItemImage(0, image);
    headerItem()->setIcon(0, m_header->Image(image));
    SetAllChecked(image == CMyColorHeadCtrlEx::kImageChecked);
}

void CMyColorListCtrlEx::OnItemChanged()
{
    if (!checkAllHeader)
        return;
    int image = CMyColorHeadCtrlEx::kImageChecked;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->checkState(0) != Qt::Checked) {
            image = CMyColorHeadCtrlEx::kImageUnchecked;
            break;
        }
    }
    if (m_header->ItemImage(0) != image) {
        m_header->SetItemImage(0, image);
        headerItem()->setIcon(0, m_header->Image(image));
    }
}
