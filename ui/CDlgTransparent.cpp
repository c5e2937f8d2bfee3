#include "CDlgTransparent.h"


#include <QPainter>

CDlgTransparent::CDlgTransparent(QWidget* parent) : CDlgPage(parent)
{
    // The colour of client pixel (10, 10) is the dialog's own background colour.
    m_brushColor = palette().color(QPalette::Window);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void CDlgTransparent::showEvent(QShowEvent* event)
{
    CDlgPage::showEvent(event);
    if (!m_storedRect.isValid()) {
        setGeometry(0, 0, 0, 0);
        return;
    }
    // The stored rectangle is in screen coordinates; as a child, place it in the parent's.
    QRect target = m_storedRect;
    if (QWidget* owner = parentWidget())
        target.moveTopLeft(owner->mapFromGlobal(m_storedRect.topLeft()));
    setGeometry(target);
    // Above the owner's pages, which it dims.
    raise();
    update();
}

void CDlgTransparent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = m_brushColor;
    colour.setAlpha(kAlpha);
    painter.fillRect(rect(), colour);
}
