#pragma once

#include "CaptionDrag.h"

#include <QDialog>
#include <QImage>

class CxSkinButton;
class QLabel;

// The help window: the help picture under a 50-pixel caption band with the program's logo, the
// title and a close button. Either picture may be missing.
class CDlgHelp final : public QDialog
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 578;
    static constexpr int kBandHeight = 50;

    CDlgHelp(const QImage& logo, const QImage& helpPicture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();

    QImage m_logo;
    QImage m_helpPicture;
    QLabel* m_logoLabel;
    QLabel* m_titleLabel;
    QLabel* m_pictureLabel;
    CxSkinButton* m_closeButton;
    // Drags the window by its top band.
    CaptionDrag* m_captionDrag = new CaptionDrag(this, kBandHeight);
};
