#include "CPtzButton.h"

#include "PtzCommandTarget.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CPtzButton::CPtzButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CPtzButton::~CPtzButton() = default;

void CPtzButton::SetBorder(bool on)
{
    m_border = on;
    update();
}

void CPtzButton::OnPress()
{
    m_hovered = false;
    m_pressed = true;
    if (m_owner)
        m_owner->PtzControl(m_command, 0);
}

void CPtzButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    OnPress();
    // The base class pushes the button and, with Qt's implicit grab, keeps receiving the mouse
    // until the release, wherever the cursor goes.
    QPushButton::mousePressEvent(event);
}

void CPtzButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // After a focus loss dropped the press, only a release over the button still stops.
    const bool held = m_pressed || rect().contains(event->position().toPoint());
    m_pressed = false;
    if (held && m_owner)
        m_owner->PtzControl(m_command, 1);
    QPushButton::mouseReleaseEvent(event);
    // The release never clicks: press and release are the whole protocol.
    setDown(false);
    update();
}

void CPtzButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as a press of its own before this event,
    // and that press has started the movement again; starting here too would start it twice.
    event->accept();
}

void CPtzButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        // While held, the button looks pushed exactly while the cursor is over it.
        const bool over = rect().contains(event->position().toPoint());
        if (over != isDown()) {
            setDown(over);
            update();
        }
        return;
    }
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CPtzButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void CPtzButton::focusOutEvent(QFocusEvent* event)
{
    if (m_pressed) {
        m_pressed = false;
        setDown(false);
        update();
    }
    QPushButton::focusOutEvent(event);
}

void CPtzButton::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    const QRect face = rect();
    painter.fillRect(face, palette().color(QPalette::Button));
    const auto edge = [&](bool sunken) {
        if (!m_border)
            return;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QRect r = face.adjusted(0, 0, -1, -1);
        painter.setPen(sunken ? dark : light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(sunken ? light : dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    painter.setFont(font());
    if (!isEnabled()) {
        edge(false);
        // Engraved caption: highlight one pixel down and right, grey text over it.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(face.translated(1, 1), Qt::AlignCenter, text());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(face, Qt::AlignCenter, text());
        return;
    }
    if (isDown()) {
        edge(true);
    } else {
        if (m_hovered)
            painter.fillRect(face, palette().color(QPalette::Midlight));
        edge(false);
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(isDown() ? face.translated(1, 1) : face, Qt::AlignCenter, text());
}
