/*
 * Edits one device's network settings held in record and writes them back only after they pass
 * validation. exec() runs OnInitDialog, which picks the version-3 or short form from bit 0x08 of
 * record.flags, hides the security, DHCP and DNS rows for the short form and shifts the rest up,
 * then loads the fields from record. While the dialog runs, typing an IP proposes a gateway and
 * mask, the DHCP box enables or disables the address fields, and the password is trimmed to
 * kPasswordBytes. OnBnClickedOk parses all five addresses and applies NetworkAddressRule, and only
 * then copies the fields into record and closes with kResultOk.
 */
#include "CDlgModifyNetworkNew.h"

#include "BitmapResources.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "IpAddressField.h"
#include "Language.h"
#include "NetworkAddressRule.h"
#include "Tool.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kLabelX = 20;
constexpr int kFieldX = 135;
constexpr int kLabelWidth = 110;
constexpr int kFieldWidth = 190;
constexpr int kRowHeight = 26;

constexpr int kSecurityY = 50;
constexpr int kPasswordY = 85;
constexpr int kNetworkY = 125;
constexpr int kDhcpY = 160;
constexpr int kIpY = 195;
constexpr int kMacY = 230;
constexpr int kMaskY = 265;
constexpr int kGatewayY = 300;
constexpr int kPrimaryDnsY = 335;
constexpr int kSecondaryDnsY = 370;
constexpr int kOkY = 415;

// These convert between record's UTF-8 strings and the widgets' QString text.
QString FromUtf8(const std::string& text)
{
    QString wide;
    Tool::Utf8ToWide(wide, text);
    return wide;
}

std::string ToUtf8(const QString& text)
{
    std::string narrow;
    Tool::WideToUtf8(text, narrow);
    return narrow;
}

} // namespace

CDlgModifyNetworkNew::CDlgModifyNetworkNew(QWidget* parent)
    : CDlgPopupBase(parent), m_securitySeparator(new QFrame(this)), m_securityCaption(new QLabel(this)),
      m_passwordLabel(new QLabel(this)), m_passwordEdit(new QLineEdit(this)),
      m_networkSeparator(new QFrame(this)), m_networkCaption(new QLabel(this)), m_dhcpLabel(new QLabel(this)),
      m_dhcpCheck(new QCheckBox(this)), m_ipLabel(new QLabel(this)), m_ipEdit(new QLineEdit(this)),
      m_macLabel(new QLabel(this)), m_macEdit(new QLineEdit(this)), m_maskLabel(new QLabel(this)),
      m_maskEdit(new QLineEdit(this)), m_gatewayLabel(new QLabel(this)), m_gatewayEdit(new QLineEdit(this)),
      m_primaryDnsLabel(new QLabel(this)), m_primaryDnsEdit(new QLineEdit(this)),
      m_secondaryDnsLabel(new QLabel(this)), m_secondaryDnsEdit(new QLineEdit(this)),
      m_okButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgModifyNetworkNew"));
    setFixedSize(kWidth, kHeight);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_dhcpCheck->setObjectName(QStringLiteral("dhcpCheck"));
    m_ipEdit->setObjectName(QStringLiteral("ipEdit"));
    m_macEdit->setObjectName(QStringLiteral("macEdit"));
    m_maskEdit->setObjectName(QStringLiteral("maskEdit"));
    m_gatewayEdit->setObjectName(QStringLiteral("gatewayEdit"));
    m_primaryDnsEdit->setObjectName(QStringLiteral("primaryDnsEdit"));
    m_secondaryDnsEdit->setObjectName(QStringLiteral("secondaryDnsEdit"));
    m_okButton->setObjectName(QStringLiteral("okButton"));

    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // The MAC is shown only; the five address edits are set up by IpAddressField, whose Read and
    // StoredText the handlers use later.
    m_macEdit->setEnabled(false);
    for (QLineEdit* field : {m_ipEdit, m_maskEdit, m_gatewayEdit, m_primaryDnsEdit, m_secondaryDnsEdit})
        IpAddressField::Install(field);

    for (QFrame* line : {m_securitySeparator, m_networkSeparator}) {
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    }
    m_securitySeparator->setGeometry(10, kSecurityY, kWidth - 20, 1);
    m_securityCaption->setGeometry(10, kSecurityY + 5, kWidth - 20, 20);
    m_networkSeparator->setGeometry(10, kNetworkY, kWidth - 20, 1);
    m_networkCaption->setGeometry(10, kNetworkY + 5, kWidth - 20, 20);
    // Label at x 20 and field at x 135, both 26 high; the y constants step by 35, except for the
    // wider gap before the network section.
    const auto row = [](QLabel* label, QWidget* field, int y) {
        label->setGeometry(kLabelX, y, kLabelWidth, kRowHeight);
        field->setGeometry(kFieldX, y, kFieldWidth, kRowHeight);
    };
    row(m_passwordLabel, m_passwordEdit, kPasswordY);
    row(m_dhcpLabel, m_dhcpCheck, kDhcpY);
    row(m_ipLabel, m_ipEdit, kIpY);
    row(m_macLabel, m_macEdit, kMacY);
    row(m_maskLabel, m_maskEdit, kMaskY);
    row(m_gatewayLabel, m_gatewayEdit, kGatewayY);
    row(m_primaryDnsLabel, m_primaryDnsEdit, kPrimaryDnsY);
    row(m_secondaryDnsLabel, m_secondaryDnsEdit, kSecondaryDnsY);
    m_okButton->setGeometry((kWidth - 100) / 2, kOkY, 100, 30);

    connect(m_okButton, &CxSkinButton::clicked, this, [this] { OnBnClickedOk(); });
    // Only the user's typing proposes a gateway and mask, not the filling of the field.
    connect(m_ipEdit, &QLineEdit::textEdited, this, [this] { OnIpnFieldchangedIp(); });
    connect(m_dhcpCheck, &QCheckBox::clicked, this, [this] { OnBnClickedDhcp(); });
    // Connected to textEdited rather than textChanged, so the setText inside LimitPassword does
    // not call it again.
    connect(m_passwordEdit, &QLineEdit::textEdited, this, [this] { LimitPassword(); });
}

CDlgModifyNetworkNew::~CDlgModifyNetworkNew() = default;

int CDlgModifyNetworkNew::exec()
{
    OnInitDialog();
    return CDlgPopupBase::exec();
}

void CDlgModifyNetworkNew::OnInitDialog()
{
    // useV3 is recomputed from the record on every exec(), before the layout changes below that
    // depend on it.
    useV3 = (record.flags & 0x08u) != 0;
    UpdateLanguage();
    m_okButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    if (!useV3) {
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 m_securitySeparator, m_networkSeparator, m_securityCaption, m_networkCaption,
                 m_passwordLabel, m_passwordEdit, m_dhcpLabel, m_dhcpCheck, m_primaryDnsLabel,
                 m_primaryDnsEdit, m_secondaryDnsLabel, m_secondaryDnsEdit})
            widget->hide();
        // The address rows move up by kRowShift (140): the IP row goes from y 195 to 55, and the
        // gateway row from 300 to 160.
        for (QWidget* widget :
             std::initializer_list<QWidget*>{m_ipLabel, m_ipEdit, m_macLabel, m_macEdit, m_maskLabel,
                                             m_maskEdit, m_gatewayLabel, m_gatewayEdit})
            widget->move(widget->x(), widget->y() - kRowShift);
        // The OK button moves further, by kButtonShift (210), from y 415 to 205, and the dialog
        // loses the same 210 pixels, going from 460 to 250 high.
        m_okButton->move(m_okButton->x(), m_okButton->y() - kButtonShift);
        setFixedSize(width(), height() - kButtonShift);
        // The dialog is re-centred because its height changed.
        if (const QWidget* owner = parentWidget()) {
            const QRect area = owner->window()->geometry();
            move(area.center() - rect().center());
        }
    }
    // Only the values 1 (DHCP on) and 2 (off) change the box; any other value leaves the check and
    // the address fields as they were.
    if (record.dhcp == 1) {
        m_dhcpCheck->setChecked(true);
        SetAddressFieldsEnabled(false);
    } else if (record.dhcp == 2) {
        m_dhcpCheck->setChecked(false);
        SetAddressFieldsEnabled(true);
    }
    // The password is never preloaded from record; it starts empty each time.
    m_passwordEdit->clear();
    m_ipEdit->setText(FromUtf8(record.ip));
    m_macEdit->setText(FromUtf8(record.mac));
    m_maskEdit->setText(FromUtf8(record.netmask));
    m_gatewayEdit->setText(FromUtf8(record.gateway));
    m_primaryDnsEdit->setText(FromUtf8(record.dns1));
    m_secondaryDnsEdit->setText(FromUtf8(record.dns2));
}

void CDlgModifyNetworkNew::resizeEvent(QResizeEvent* event)
{
    CDlgPopupBase::resizeEvent(event);
    PlaceTitle();
}

void CDlgModifyNetworkNew::showEvent(QShowEvent* event)
{
    CDlgPopupBase::showEvent(event);
    PlaceTitle();
}

void CDlgModifyNetworkNew::PlaceTitle()
{
    LayoutTitleBand();
    // Wide enough for the translated title, which 100 pixels cut off.
    TitleLabel()->setGeometry(10, 10, 200, 20);
}

void CDlgModifyNetworkNew::UpdateLanguage()
{
    SetTitle(CLanguage::Text("tx.NetworkModify"));
    m_securityCaption->setText(CLanguage::Text("tx.Security"));
    m_passwordLabel->setText(CLanguage::Text("tx.Admin_Pas"));
    m_networkCaption->setText(CLanguage::Text("tx.NetParam"));
    m_dhcpLabel->setText(CLanguage::Text("tx.Dhcp"));
    m_ipLabel->setText(CLanguage::Text("tx.Ip"));
    m_macLabel->setText(CLanguage::Text("ck.MAC"));
    m_maskLabel->setText(CLanguage::Text("tx.Mask"));
    m_gatewayLabel->setText(CLanguage::Text("tx.Gateway"));
    m_primaryDnsLabel->setText(CLanguage::Text("tx.PriDns"));
    m_secondaryDnsLabel->setText(CLanguage::Text("tx.SndDns"));
    m_okButton->SetCaption(CLanguage::Text("tx.Modify"));
}

void CDlgModifyNetworkNew::SetAddressFieldsEnabled(bool enabled)
{
    for (QLineEdit* field : {m_ipEdit, m_maskEdit, m_gatewayEdit})
        field->setEnabled(enabled);
}

void CDlgModifyNetworkNew::LimitPassword()
{
    QString text = m_passwordEdit->text();
    // Measured in UTF-8 bytes, not characters: 40 three-byte characters make 120 bytes, which is
    // too long.
    if (text.toUtf8().size() <= kPasswordBytes)
        return;
    // Whole characters come off the end until the text fits the packet's field.
    while (!text.isEmpty() && text.toUtf8().size() > kPasswordBytes)
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
    // A trailing surrogate pair is removed as one unit, so no half character remains; 97 ASCII
    // characters lose one and leave 96 bytes. Setting the text moves the cursor, so it is put back
    // at the end.
    m_passwordEdit->setText(text);
    m_passwordEdit->setCursorPosition(static_cast<int>(text.size()));
}

void CDlgModifyNetworkNew::OnIpnFieldchangedIp()
{
    const QString text = m_ipEdit->text();
    std::uint32_t address = 0;
    // A field still being typed proposes nothing.
    if (text.trimmed().isEmpty() || !IpAddressField::Read(text, address))
        return;
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    m_gatewayEdit->setText(QStringLiteral("%1.%2").arg(text.left(dot)).arg(1));
    const std::uint32_t host = address;
    const auto in = [host](std::uint32_t first, std::uint32_t last) { return host >= first && host <= last; };
    QString mask = QStringLiteral("0.0.0.0");
    if (in(0x0A000000u, 0x0AFFFFFEu))
        mask = QStringLiteral("255.0.0.0");
    else if (in(0xAC100000u, 0xAC1FFFFEu))
        mask = QStringLiteral("255.255.0.0");
    else if (in(0xC0A80000u, 0xC0A8FFFEu))
        mask = QStringLiteral("255.255.255.0");
    m_maskEdit->setText(mask);
}

void CDlgModifyNetworkNew::OnBnClickedDhcp()
{
    // Checked means DHCP, so the IP, mask and gateway edits are disabled; the DNS edits stay
    // editable either way.
    SetAddressFieldsEnabled(!m_dhcpCheck->isChecked());
}

void CDlgModifyNetworkNew::OnBnClickedOk()
{
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    std::uint32_t dns = 0;
    // The DNS servers are not part of the rule, but text that is no address cannot be sent.
    const bool readable = IpAddressField::Read(m_ipEdit->text(), address) &&
                          IpAddressField::Read(m_maskEdit->text(), mask) &&
                          IpAddressField::Read(m_gatewayEdit->text(), gateway) &&
                          IpAddressField::Read(m_primaryDnsEdit->text(), dns) &&
                          IpAddressField::Read(m_secondaryDnsEdit->text(), dns);
    // Both DNS servers are read into the same variable only to prove they are readable. An
    // unreadable field or a rejected combination shows the same warning and keeps the dialog open
    // with record unchanged.
    if (!readable || !NetworkAddressRule::Accepts(address, mask, gateway)) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.IP_set_error"), CDlgTip::kStyleWarning);
        return;
    }
    // record is written only after every check; each address goes in as IpAddressField::StoredText
    // makes it from the edit's text.
    record.ip = IpAddressField::StoredText(m_ipEdit->text());
    record.netmask = IpAddressField::StoredText(m_maskEdit->text());
    record.gateway = IpAddressField::StoredText(m_gatewayEdit->text());
    record.dns1 = IpAddressField::StoredText(m_primaryDnsEdit->text());
    record.dns2 = IpAddressField::StoredText(m_secondaryDnsEdit->text());
    // The password and DHCP state are written in both forms, even when their widgets are hidden:
    // in the short form the box gives dhcp 2 unless record.dhcp was 1.
    record.password = ToUtf8(m_passwordEdit->text());
    record.dhcp = m_dhcpCheck->isChecked() ? 1 : 2;
    done(kResultOk);
}
