#include "CaptionDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void CaptionDrag::Begin(QWidget* window, QMouseEvent* event)
{
    event->accept();
    QWindow* handle = window->windowHandle();
    if (handle != nullptr && handle->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
}

bool CaptionDrag::Follow(QWidget* window, QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return false;
    window->move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
    return true;
}

bool CaptionDrag::End(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return false;
    m_dragging = false;
    return true;
}
