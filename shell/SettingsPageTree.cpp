#include "SettingsPageTree.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <algorithm>

SettingsPageTree::SettingsPageTree(QWidget* parent) : QTreeWidget(parent) {}

void SettingsPageTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
    // The row's background as the style draws it beside the entry, highlighted when selected.
    QStyleOptionViewItem row;
    initViewItemOption(&row);
    row.rect = rect;
    row.showDecorationSelected = true;
    if (selected)
        row.state |= QStyle::State_Selected;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &row, painter, this);
    if (!model()->hasChildren(index))
        return;
    // The arrow stands in the indentation next to the entry: at the right end of the branch
    // area when the tree runs right to left.
    const int size = std::min(indentation(), rect.height());
    const QRectF box(isRightToLeft() ? rect.right() + 1 - size : rect.left(),
                     rect.center().y() - size / 2.0 + 0.5, size, size);
    const QPointF c = box.center();
    const qreal half = size / 4.0;
    QPainterPath arrow;
    if (isExpanded(index)) {
        arrow.moveTo(c.x() - half, c.y() - half / 2);
        arrow.lineTo(c.x() + half, c.y() - half / 2);
        arrow.lineTo(c.x(), c.y() + half / 2 + 1);
    } else {
        const qreal tip = isRightToLeft() ? -half / 2 - 1 : half / 2 + 1;
        arrow.moveTo(c.x() - tip, c.y() - half);
        arrow.lineTo(c.x() - tip, c.y() + half);
        arrow.lineTo(c.x() + tip, c.y());
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? palette().color(QPalette::HighlightedText) : QColor(kArrowInk));
    painter->drawPath(arrow);
    painter->restore();
}

void SettingsPageTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeWidget::selectionChanged(selected, deselected);
    viewport()->update();
}
