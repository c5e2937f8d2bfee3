/*
 * A frameless popup sized from a 160 x 93 dialog-unit template that holds one CPictureEx.
 * CentredPictureRect computes where the picture sits in the client area, and paintEvent moves the
 * picture there on every paint. CenterOver puts the panel's centre on another window's frame
 * centre.
 */
#include "CDlgMsg.h"

#include "CPictureEx.h"
#include "DialogUnits.h"

CDlgMsg::CDlgMsg(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_picture(new CPictureEx(this))
{
    // The template is 160 x 93 dialog units.
    resize(DialogUnits::ToPixelsX(160, DialogUnits::kShellDlg8),
           DialogUnits::ToPixelsY(93, DialogUnits::kShellDlg8));
    OnInitDialog();
}

QRect CDlgMsg::CentredPictureRect() const
{
    const int w = m_picture->PictureWidth();
    const int h = m_picture->PictureHeight();
    int clientWidth = width();
    int clientHeight = height();
    // A client smaller than the picture is taken as the picture plus a margin.
    if (clientWidth < w)
        clientWidth = w + 10;
    if (clientHeight < h)
        clientHeight = h + 10;
    return QRect((clientWidth - w) / 2, (clientHeight - h) / 2, w, h);
}

void CDlgMsg::OnInitDialog()
{
    const QRect centred = CentredPictureRect();
    setGeometry(QRect(centred.topLeft(), centred.size()));
    m_picture->setGeometry(0, 0, m_picture->PictureWidth(), m_picture->PictureHeight());
}

void CDlgMsg::CenterOver(const QWidget* window)
{
    if (window == nullptr)
        return;
    const QRect outer = window->frameGeometry();
    // frameGeometry includes the window frame, so the panel centres on the whole outer window, not
    // only its client area.
    move(outer.center() - QPoint(width() / 2, height() / 2));
}

void CDlgMsg::paintEvent(QPaintEvent*)
{
    m_picture->setGeometry(CentredPictureRect());
}
