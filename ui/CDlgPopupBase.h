#pragma once

#include "CaptionDrag.h"

#include <QColor>
#include <QDialog>

class CxSkinButton;
class QLabel;

// The look and behaviour that the small pop-up dialogs share: a borderless window whose top
// 40 pixels are a dark band with the title in white at (10, 10) and a 20 x 20 close button
// 24 pixels from the right edge and 6 from the top; the rest is white. A left press in the band
// drags the window. Enter and Escape are swallowed so that neither closes the dialog; only its
// buttons do.
//
// Results follow the dialog manager's numbers: 1 for OK, 2 for Cancel (the close button, and
// reject(), end the dialog with 2).
class CDlgPopupBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;
    static constexpr int kBandHeight = 40;
    static QColor BandColor() { return QColor(49, 49, 49); }
    static QColor BodyColor() { return QColor(255, 255, 255); }
    static QColor BorderColor() { return QColor(100, 100, 100); }

    explicit CDlgPopupBase(QWidget* parent = nullptr);
    ~CDlgPopupBase() override;

    void SetTitle(const QString& title);
    QString Title() const;
    QLabel* TitleLabel() const { return m_titleLabel; }
    CxSkinButton* CloseButton() const { return m_closeButton; }

    void reject() override;

protected:
    // Off for windows that keep the dialog defaults of Enter and Escape (the message box).
    void SetSwallowDialogKeys(bool swallow) { m_swallowDialogKeys = swallow; }
    // Fills the client area; derived dialogs add their own bands after calling this.
    virtual void PaintBackground(QPainter& painter);
    // Moves the title and the close button to their places; called on every resize.
    void LayoutTitleBand();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_titleLabel;
    CxSkinButton* m_closeButton;
    bool m_swallowDialogKeys = true;
    // Drags the window by its top band.
    CaptionDrag* m_captionDrag = new CaptionDrag(this, kBandHeight);
};
