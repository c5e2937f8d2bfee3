/*
 * Makes a horizontal header whose column dividers can be dragged only where the owning list allows
 * it. Before each mouse press, and on each move with no button held, it reads the parent list's
 * mask again and sets each section to Interactive or Fixed. The mode is then current before the
 * base class picks a drag or a resize cursor. It also keeps a picture list and per-section image
 * indexes, giving an empty icon or 0 for indexes out of range.
 */
#include "CMyColorHeadCtrlEx.h"

#include "CMyColorListCtrlEx.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleOptionHeader>

CMyColorHeadCtrlEx::CMyColorHeadCtrlEx(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("listHeader"));
    setSectionsClickable(true);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(0);
}

QIcon CMyColorHeadCtrlEx::Image(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon();
}

int CMyColorHeadCtrlEx::ItemImage(int section) const
{
    return section >= 0 && section < m_itemImages.size() ? m_itemImages.at(section) : 0;
}

void CMyColorHeadCtrlEx::SetItemImage(int section, int image)
{
    if (section < 0)
        return;
    // Pads the missing sections with 0, so section 3 on an empty list gives [0, 0, 0, image].
    while (m_itemImages.size() <= section)
        m_itemImages.append(0);
    m_itemImages[section] = image;
}

bool CMyColorHeadCtrlEx::CanResizeSection(int logicalIndex) const
{
    const auto* list = dynamic_cast<const CMyColorListCtrlEx*>(parentWidget());
    // With no list as parent (another widget or none), every section may be resized.
    return list == nullptr || list->IsColumnResizable(logicalIndex);
}

void CMyColorHeadCtrlEx::SyncResizeModes()
{
    for (int section = 0; section < count(); ++section) {
        const ResizeMode wanted = CanResizeSection(section) ? Interactive : Fixed;
        if (sectionResizeMode(section) != wanted)
            setSectionResizeMode(section, wanted);
    }
}

void CMyColorHeadCtrlEx::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Each heading takes the program's direction, while the header keeps its own.
    option->direction = QGuiApplication::layoutDirection();
}

void CMyColorHeadCtrlEx::mousePressEvent(QMouseEvent* event)
{
    SyncResizeModes();
    QHeaderView::mousePressEvent(event);
}

void CMyColorHeadCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    // Modes change only while no button is held, so a drag that has already started keeps its mode
    // until the release.
    if (event->buttons() == Qt::NoButton)
        SyncResizeModes();
    QHeaderView::mouseMoveEvent(event);
}
