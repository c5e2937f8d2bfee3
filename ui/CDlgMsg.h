#pragma once

#include <QDialog>

class CPictureEx;

// Picture panel: a popup of 160 x 93 dialog units holding one picture static, which it keeps
// centred. The main window creates it hidden and centres it over itself at each search start.
class CDlgMsg final : public QDialog
{
public:
    explicit CDlgMsg(QWidget* parent = nullptr);

    CPictureEx* Picture() const { return m_picture; }
    // Places the panel centred over the given window (screen coordinates).
    void CenterOver(const QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    QRect CentredPictureRect() const;

    CPictureEx* m_picture;
};
