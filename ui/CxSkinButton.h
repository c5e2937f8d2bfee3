#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QString>

class QTimer;

// The push button of every window: its face is one of four pictures (normal, pressed, hover,
// disabled) stretched to the button with fixed 10-pixel side borders, with a caption the button
// draws itself, a hover face, and a tooltip that shows a clipped caption whole.
class CxSkinButton final : public QPushButton
{
    Q_OBJECT

public:
    enum class Face
    {
        Normal,
        Pressed,
        Hover,
        Disabled
    };

    static constexpr int kSideBorder = 10;
    static constexpr int kToolTipDelayMs = 600;
    // The caption keeps this many pixels free on either side.
    static constexpr int kCaptionInset = 2;

    explicit CxSkinButton(QWidget* parent = nullptr);
    ~CxSkinButton() override;

    // Loads the four faces from the program's pictures by resource number. Resets border off,
    // stretch on and focus inset 0.
    void SetSkin(int normal, int pressed, int hover, int disabled);
    // The same with pictures the owner already holds; a null image means "no such face".
    void SetSkin(const QImage& normal, const QImage& pressed, const QImage& hover, const QImage& disabled);
    QImage Picture(Face face) const;

    // Creates the tooltip on the first call; later calls replace its text.
    void SetToolTipText(const QString& text);
    bool HasToolTip() const { return m_toolTipCreated; }
    QString ToolTipText() const { return m_toolTipText; }
    int ToolTipDelay() const;

    // Owners assign these and repaint; the setters repaint themselves as well.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // The width the drawn caption may take; a wider one is cut with an ellipsis.
    int CaptionRoom() const { return width() - 2 * kCaptionInset; }
    QColor TextColor() const { return m_textColor; }
    void SetTextColor(const QColor& color);
    // 0: face by state; 1: always pressed (selected); 2: always hover; other: always disabled.
    int faceMode() const { return m_faceMode; }
    void setFaceMode(int mode);

    void SetBorder(bool border);
    void SetStretch(bool stretch);
    void SetFocusInset(int inset);

    bool IsHovering() const { return m_hovering; }
    bool IsPressTracking() const { return m_pressTracking; }
    // The face the next paint draws; with no picture loaded for it the button-face colour is used.
    Face CurrentFace() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawItem(QPainter& painter, const QRect& itemRect);
    void DrawPicture(QPainter& painter, const QImage& picture, const QRect& itemRect) const;
    void StartHover();
    void ShowToolTipNow();
    void HideToolTip();

    QImage m_normal;
    QImage m_pressed;
    QImage m_hover;
    QImage m_disabled;
    QString m_caption;
    QColor m_textColor;
    int m_faceMode = 0;
    QTimer* m_toolTipTimer = nullptr;
    QString m_toolTipText;
    bool m_toolTipCreated = false;
    bool m_toolTipFromCaption = false;
    QPoint m_lastMousePos;
    bool m_hovering = false;
    bool m_pressTracking = false;
    bool m_border = false;
    bool m_stretch = true;
    int m_focusInset = 0;
};
