/*
 * A panel of the batch page with three port fields and a Modify button. The constructor lays the
 * fields out, reads the configured default ports from the shared workspace and shows them, and
 * clamps every edit on each text change. Modify parses the three texts into m_request, refuses
 * equal ports or a busy page, asks for confirmation, and then sends WM_USER_MODIFY_PORT to the
 * page with m_request's address. Hiding the panel puts the defaults back into the edits.
 */
#include "CDlgModifyPort.h"

#include "BitmapResources.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "Tool.h"
#include "UserMessages.h"
#include "Workspace.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The decimal number at the start of text; 0 when there is none.
std::int64_t LeadingNumber(const QString& text)
{
    // Parsing stops at the first non-digit, so "8080abc" gives 8080, and "", "abc" or "-5" give 0.
    std::int64_t value = 0;
    for (const QChar c : text) {
        // Once the value passes 0xFFFFFFFF no more digits are taken, so at most one digit beyond
        // that bound is added and the 64-bit sum cannot overflow.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 0xFFFFFFFFLL)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

// The order matters: the page must already have laid out its controls, because PlacePanel copies
// the page's panel rectangle. UpdateLanguage runs before the defaults are read, and
// ReadDefaultPorts runs before ShowDefaultPorts so the edits show the configured values rather
// than the built-in ones.
CDlgModifyPort::CDlgModifyPort(CDlgOperate& page)
    : CDlgPage(&page), m_page(page), m_httpLabel(new QLabel(this)), m_tcpLabel(new QLabel(this)),
      m_rtspLabel(new QLabel(this)), m_httpEdit(new QLineEdit(this)), m_tcpEdit(new QLineEdit(this)),
      m_rtspEdit(new QLineEdit(this)), m_modifyButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgModifyPort"));
    SetPageBackground(Qt::white);
    page.PlacePanel(this);
    m_modifyButton->setObjectName(QStringLiteral("modifyButton"));
    m_modifyButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    int y = 10;
    // The three label and edit rows stand 38 px apart, at y = 10, 48 and 86, which leaves the
    // button row at y = 134.
    for (auto [label, edit] : {std::pair{m_httpLabel, m_httpEdit}, std::pair{m_tcpLabel, m_tcpEdit},
                               std::pair{m_rtspLabel, m_rtspEdit}}) {
        label->setGeometry(10, y, 100, 28);
        edit->setGeometry(120, y, 180, 28);
        // Each edit clamps only itself, with the bounds 1 and 65535, on every text change,
        // including the one ShowDefaultPorts makes.
        connect(edit, &QLineEdit::textChanged, this,
                [target = edit] { Tool::ClampEditNumber(target, 1, 65535); });
        y += 38;
    }
    m_httpEdit->setObjectName(QStringLiteral("httpEdit"));
    m_tcpEdit->setObjectName(QStringLiteral("tcpEdit"));
    m_rtspEdit->setObjectName(QStringLiteral("rtspEdit"));
    m_modifyButton->setGeometry(10, 134, 110, 28);
    connect(m_modifyButton, &QAbstractButton::clicked, this, [this] { OnBnClickedModify(); });
    UpdateLanguage();
    ReadDefaultPorts();
    ShowDefaultPorts();
}

// Only the language message is handled, with a return of 1; every other message gets 0.
platform::LRESULT CDlgModifyPort::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message != WM_USER_LANGUAGE)
        return 0;
    UpdateLanguage();
    return 1;
}

void CDlgModifyPort::UpdateLanguage()
{
    m_httpLabel->setText(CLanguage::Text("tx.Http_Onvif_port"));
    m_tcpLabel->setText(CLanguage::Text("tx.Tcp_port"));
    m_rtspLabel->setText(CLanguage::Text("tx.Rtsp_port"));
    const QString modify = CLanguage::Text("tx.Modify");
    m_modifyButton->SetCaption(modify);
    m_modifyButton->SetToolTipText(modify);
    m_modifyButton->update();
}

void CDlgModifyPort::ReadDefaultPorts()
{
    // A value that is missing, not a number (a negative one included) or above 65535 keeps the
    // built-in default.
    const KestrelConfig& config = m_page.SharedWorkspace().Config();
    // Each key is paired with a pointer to its field, so one loop fills all three, and a failed
    // read leaves that field unchanged.
    for (auto [key, port] :
         {std::pair{"Http_port", &m_defaultHttpPort}, std::pair{"Tcp_port", &m_defaultTcpPort},
          std::pair{"Rtsp_port", &m_defaultRtspPort}}) {
        int value = 0;
        if (config.ReadDefaultPort(key, value) && value >= 0 && value <= 65535)
            *port = static_cast<std::uint16_t>(value);
    }
}

void CDlgModifyPort::ShowDefaultPorts()
{
    m_httpEdit->setText(QString::number(m_defaultHttpPort));
    m_tcpEdit->setText(QString::number(m_defaultTcpPort));
    m_rtspEdit->setText(QString::number(m_defaultRtspPort));
}

void CDlgModifyPort::OnBnClickedModify()
{
    // The request is reset first, so no field of an earlier click survives into this one.
    m_request = PortChangeRequest();
    m_request.httpPort = static_cast<std::int32_t>(LeadingNumber(m_httpEdit->text()));
    m_request.tcpPort = static_cast<std::int32_t>(LeadingNumber(m_tcpEdit->text()));
    // The RTSP value is cast to 16 bits, while the HTTP and TCP values are cast to 32 bits.
    m_request.rtspPort = static_cast<std::uint16_t>(LeadingNumber(m_rtspEdit->text()));
    // The values are compared after the casts. For example, HTTP 80 and TCP 80 give the warning,
    // and nothing is sent.
    if (m_request.httpPort == m_request.tcpPort || m_request.httpPort == m_request.rtspPort ||
        m_request.tcpPort == m_request.rtspPort) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Port_set_error_same"), CDlgTip::kStyleWarning);
        return;
    }
    // The duplicate check comes first, so equal ports are reported even while a job runs.
    if (m_page.IsBusy()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // Only a result of 1 from the question box goes on to the send.
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Ensure_modify_port"), CDlgTip::kStyleQuestion) != 1)
        return;
    // The page reads the request through this pointer while it handles the message, so m_request
    // must stay unchanged until the send returns.
    platform::SendMessage(&m_page, WM_USER_MODIFY_PORT, reinterpret_cast<platform::WPARAM>(&m_request), 0);
}

void CDlgModifyPort::hideEvent(QHideEvent* event)
{
    // Typed but unsent ports are dropped when the page hides this panel.
    if (isHidden())
        ShowDefaultPorts();
    CDlgPage::hideEvent(event);
}
