/*
 * Paints a push button from one of four pictures, picked by CurrentFace from the face mode and the
 * flags m_hovering and m_pressTracking, which the enter, leave, mouse and focus handlers keep.
 * DrawItem lays the picture in three slices, draws its own elided caption and, when the caption is
 * clipped, makes it the tooltip through SetToolTipText. It marks that tooltip as the caption's, so
 * it can clear it once the caption fits. The tooltip's single-shot timer is created on the first
 * SetToolTipText call; hover starts it and ShowToolTipNow shows the text when it fires.
 */
#include "CxSkinButton.h"

#include "BitmapResources.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <qdrawutil.h>

CxSkinButton::CxSkinButton(QWidget* parent) : QPushButton(parent)
{
    // The caption starts in the palette's button-text colour until SetTextColor replaces it.
    m_textColor = palette().color(QPalette::ButtonText);
    // Enter goes to the window, which decides what it means; the button only reacts to clicks
    // and the space bar.
    setAutoDefault(false);
    setDefault(false);
}

CxSkinButton::~CxSkinButton()
{
    // HideToolTip only hides a tooltip that shows this button's text, so a tooltip left on screen
    // does not outlive the button.
    HideToolTip();
}

void CxSkinButton::SetSkin(int normal, int pressed, int hover, int disabled)
{
    SetSkin(BitmapResources::Load(normal), BitmapResources::Load(pressed), BitmapResources::Load(hover),
            BitmapResources::Load(disabled));
}

void CxSkinButton::SetSkin(const QImage& normal, const QImage& pressed, const QImage& hover,
                           const QImage& disabled)
{
    m_normal = normal;
    m_pressed = pressed;
    m_hover = hover;
    m_disabled = disabled;
    // Every new skin resets these three, so an owner that wants a border or a focus rectangle
    // calls the setters after SetSkin.
    m_border = false;
    m_stretch = true;
    m_focusInset = 0;
    update();
}

QImage CxSkinButton::Picture(Face face) const
{
    switch (face) {
    case Face::Normal:
        return m_normal;
    case Face::Pressed:
        return m_pressed;
    case Face::Hover:
        return m_hover;
    case Face::Disabled:
        return m_disabled;
    }
    // Reached only for a value outside the enum; the null image makes DrawItem fill with the
    // button colour.
    return {};
}

void CxSkinButton::SetToolTipText(const QString& text)
{
    if (!m_toolTipCreated) {
        m_toolTipTimer = new QTimer(this);
        m_toolTipTimer->setSingleShot(true);
        m_toolTipTimer->setInterval(kToolTipDelayMs);
        connect(m_toolTipTimer, &QTimer::timeout, this, &CxSkinButton::ShowToolTipNow);
        m_toolTipCreated = true;
        // The cursor may already be over the button, so the countdown starts at once instead of
        // waiting for the next enter.
        if (m_hovering)
            m_toolTipTimer->start();
    }
    m_toolTipText = text;
    // Text set by the owner is not the caption's; without this DrawItem would clear it once the
    // caption fits.
    m_toolTipFromCaption = false;
    // A tooltip already on screen follows the new text.
    if (QToolTip::isVisible() && m_hovering && !m_toolTipTimer->isActive())
        ShowToolTipNow();
}

int CxSkinButton::ToolTipDelay() const
{
    // Before the first SetToolTipText there is no timer, so the default delay is reported.
    return m_toolTipTimer ? m_toolTipTimer->interval() : kToolTipDelayMs;
}

void CxSkinButton::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void CxSkinButton::SetTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void CxSkinButton::setFaceMode(int mode)
{
    m_faceMode = mode;
    update();
}

void CxSkinButton::SetBorder(bool border)
{
    m_border = border;
    update();
}

void CxSkinButton::SetStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void CxSkinButton::SetFocusInset(int inset)
{
    m_focusInset = inset;
    update();
}

CxSkinButton::Face CxSkinButton::CurrentFace() const
{
    // Fixed modes win over every state: a disabled button in mode 1 still shows the pressed face.
    if (m_faceMode == 1)
        return Face::Pressed;
    if (m_faceMode == 2)
        return Face::Hover;
    if (m_faceMode != 0)
        return Face::Disabled;
    if (!isEnabled())
        return Face::Disabled;
    if (isDown())
        return Face::Pressed;
    // Without a hover picture a hovered button keeps its normal face rather than falling back to
    // the plain fill.
    if (m_hovering && !m_hover.isNull())
        return Face::Hover;
    return Face::Normal;
}

void CxSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, rect());
}

void CxSkinButton::DrawItem(QPainter& painter, const QRect& itemRect)
{
    const Face face = CurrentFace();
    const QImage picture = Picture(face);
    if (picture.isNull())
        painter.fillRect(itemRect, palette().color(QPalette::Button));
    else
        DrawPicture(painter, picture, itemRect);

    // The edge and the focus rectangle belong to the state-driven faces only.
    if (m_faceMode == 0) {
        const bool sunken = face == Face::Pressed;
        if (m_border)
            qDrawWinButton(&painter, itemRect, palette(), sunken);
        if (face != Face::Disabled && hasFocus() && m_focusInset > 0) {
            QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // With inset 3 on an 80-pixel-wide button the rectangle spans x 3 to 76; the extra -1
            // accounts for the 1-pixel pen drawing one pixel past the rectangle's right and
            // bottom.
            painter.drawRect(
                itemRect.adjusted(m_focusInset, m_focusInset, -m_focusInset - 1, -m_focusInset - 1));
        }
    }

    // One centred line, cut with an ellipsis, kCaptionInset pixels in from either side.
    const QRect textRect = itemRect.adjusted(kCaptionInset, 0, -kCaptionInset, 0);
    const QFontMetrics metrics(font());
    painter.setPen(m_textColor);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_caption, Qt::ElideRight, textRect.width()));

    // A caption that does not fit is offered whole in the tooltip.
    const bool clipped = metrics.horizontalAdvance(m_caption) > CaptionRoom();
    // CaptionRoom equals the width of textRect when the item is the whole button: 80 pixels wide
    // leaves 76.
    if (clipped) {
        // A repaint with the same clipped caption leaves the tooltip alone.
        if (!m_toolTipCreated || m_toolTipText != m_caption) {
            SetToolTipText(m_caption);
            // Set after the call, because SetToolTipText clears the flag.
            m_toolTipFromCaption = true;
        }
    } else if (m_toolTipFromCaption) {
        // The caption fits again (new language, wider button): a tooltip made only to show the
        // old caption would now show stale text.
        m_toolTipText.clear();
        m_toolTipFromCaption = false;
        // Stops a countdown that would show the cleared text.
        HideToolTip();
    }
}

void CxSkinButton::DrawPicture(QPainter& painter, const QImage& picture, const QRect& itemRect) const
{
    // Unstretched, the picture keeps its natural size from the top-left corner, clipped to the
    // item.
    if (!m_stretch) {
        painter.save();
        painter.setClipRect(itemRect);
        painter.drawImage(itemRect.topLeft(), picture);
        painter.restore();
        return;
    }
    if (picture.size() == itemRect.size()) {
        painter.drawImage(itemRect.topLeft(), picture);
        return;
    }
    const int pw = picture.width();
    const int ph = picture.height();
    const int w = itemRect.width();
    const int h = itemRect.height();
    // With 10-pixel sides, a picture or a button 20 pixels wide or less has no middle slice.
    if (pw <= 2 * kSideBorder || w <= 2 * kSideBorder) {
        // No middle to widen: the whole picture is scaled.
        painter.drawImage(itemRect.topLeft(),
                          picture.scaled(itemRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return;
    }
    // Three slices, each scaled on its own so that no slice samples its neighbour's pixels.
    const struct
    {
        QRect source;
        QRect target;
    } slices[] = {
        {QRect(0, 0, kSideBorder, ph), QRect(0, 0, kSideBorder, h)},
        {QRect(kSideBorder, 0, pw - 2 * kSideBorder, ph), QRect(kSideBorder, 0, w - 2 * kSideBorder, h)},
        {QRect(pw - kSideBorder, 0, kSideBorder, ph), QRect(w - kSideBorder, 0, kSideBorder, h)},
    };
    // A 60x24 picture on a 120x30 button: left 10x24 to 10x30, middle 40x24 to 100x30 at x 10,
    // right 10x24 to 10x30 at x 110.
    for (const auto& slice : slices) {
        const QImage part = picture.copy(slice.source);
        // Slices that already match, such as the sides when the heights are equal, are drawn
        // unscaled.
        const QImage scaled =
            part.size() == slice.target.size()
                ? part
                : part.scaled(slice.target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(itemRect.topLeft() + slice.target.topLeft(), scaled);
    }
}

void CxSkinButton::StartHover()
{
    m_hovering = true;
    // start() restarts a running countdown, so the delay always counts from the latest hover.
    if (m_toolTipCreated && !m_toolTipText.isEmpty())
        m_toolTipTimer->start();
    update();
}

void CxSkinButton::ShowToolTipNow()
{
    // The timer may fire after the cursor has gone or the text was cleared.
    if (!m_hovering || m_toolTipText.isEmpty())
        return;
    // The tooltip appears 20 pixels below the last cursor position; passing rect() lets QToolTip
    // hide it once the cursor leaves the button.
    QToolTip::showText(mapToGlobal(m_lastMousePos + QPoint(0, 20)), m_toolTipText, this, rect());
}

void CxSkinButton::HideToolTip()
{
    if (m_toolTipTimer)
        m_toolTipTimer->stop();
    if (QToolTip::isVisible() && QToolTip::text() == m_toolTipText && !m_toolTipText.isEmpty())
        QToolTip::hideText();
}

void CxSkinButton::enterEvent(QEnterEvent* event)
{
    m_lastMousePos = event->position().toPoint();
    // During a press, coming back over the button shows the pressed face, not the hover face.
    if (!m_hovering && !m_pressTracking)
        StartHover();
    QPushButton::enterEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    HideToolTip();
    update();
    QPushButton::leaveEvent(event);
}

void CxSkinButton::mousePressEvent(QMouseEvent* event)
{
    // A left press ends hover and its tooltip; m_pressTracking keeps enter and move from
    // restarting hover until the release.
    if (event->button() == Qt::LeftButton) {
        if (m_hovering) {
            m_hovering = false;
            HideToolTip();
        }
        m_pressTracking = true;
    }
    QPushButton::mousePressEvent(event);
    update();
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Hover is not restored here; the next move inside the button restarts it.
    if (event->button() == Qt::LeftButton)
        m_pressTracking = false;
    QPushButton::mouseReleaseEvent(event);
    update();
}

void CxSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMousePos = event->position().toPoint();
    if (m_pressTracking && (event->buttons() & Qt::LeftButton)) {
        // The pressed face follows whether the cursor is over the button (the base class keeps
        // the down state; releasing off the button does not click).
        const bool wasDown = isDown();
        QPushButton::mouseMoveEvent(event);
        if (isDown() != wasDown)
            update();
        return;
    }
    // After a release inside the button no enter event comes, so a move has to restart hover.
    if (!m_hovering && rect().contains(m_lastMousePos))
        StartHover();
    QPushButton::mouseMoveEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent* event)
{
    // Losing focus mid-press would otherwise leave the button drawn down with tracking still on.
    if (m_pressTracking) {
        m_pressTracking = false;
        setDown(false);
    }
    QPushButton::focusOutEvent(event);
    update();
}
