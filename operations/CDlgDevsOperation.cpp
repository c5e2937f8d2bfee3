/*
 * Builds a fixed-size window whose whole client area is a boxed frame holding a single
 * CDlgChannelSetting page; the tab widget is created but kept hidden. exec() asks the page whether
 * it opened the device and, if not, returns Rejected without showing the window.
 */
#include "CDlgDevsOperation.h"

#include "CDlgChannelSetting.h"
#include "DialogUnits.h"
#include "Language.h"

#include <QFrame>
#include <QTabWidget>

CDlgDevsOperation::CDlgDevsOperation(QWidget* parent, DeviceRecord* device, DeviceLoginService* login)
    : QDialog(parent), m_device(device), m_frame(new QFrame(this)), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("CDlgDevsOperation"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(CLanguage::Text("ck.ChannelSetting"));
    // The size is 591 by 415 dialog units of the 8-point shell font, converted to pixels; only the
    // width and height are used.
    const QRect size = DialogUnits::ToPixels(QRect(0, 0, 591, 415), DialogUnits::kShellDlg8);
    resize(size.size());
    m_tabs->hide();
    m_frame->setObjectName(QStringLiteral("pageFrame"));
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setGeometry(rect());

    m_channelPage = new CDlgChannelSetting(m_frame, m_device, login);
    // The page sits one pixel inside the frame on each side.
    m_channelPage->setGeometry(m_frame->contentsRect().adjusted(1, 1, -1, -1));
    m_channelPage->show();
}

CDlgDevsOperation::~CDlgDevsOperation() = default;

bool CDlgDevsOperation::Opened() const
{
    return m_channelPage != nullptr && m_channelPage->DeviceOpened();
}

int CDlgDevsOperation::exec()
{
    // This also covers a page that was never created, since Opened() checks for null first.
    if (!Opened())
        return QDialog::Rejected;
    return QDialog::exec();
}
