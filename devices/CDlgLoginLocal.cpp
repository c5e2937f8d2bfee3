/*
 * A modal login prompt with a user name, a masked password and an optional read-only address line.
 * Callers set message, userText, passwordText, ipText and showIp before exec. After exec returns
 * kResultOk, they read the text and UTF-8 fields. exec first runs OnInitDialog, which lays out,
 * skins, translates and fills the controls. OK copies the edits into the public fields, while
 * Cancel rejects and leaves them untouched.
 */
#include "CDlgLoginLocal.h"

#include "BitmapResources.h"
#include "CxSkinButton.h"
#include "DialogUnits.h"
#include "Language.h"
#include "Tool.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Template size in dialog units and the places of the body controls in pixels.
constexpr int kTemplateWidthUnits = 209;
constexpr int kTemplateHeightUnits = 154;
constexpr int kLabelX = 30;
constexpr int kEditX = 120;
constexpr int kUserY = 60;
constexpr int kPasswordY = 100;
constexpr int kIpY = 140;
constexpr int kButtonsY = 195;
// Each layout pass without the address line takes this much off the bottom.
constexpr int kIpLineShift = 20;

} // namespace

CDlgLoginLocal::CDlgLoginLocal(QWidget* parent)
    : CDlgPopupBase(parent), message(CLanguage::Text("msg.Login")), userText(QStringLiteral("admin")),
      m_userNameLabel(new QLabel(this)), m_passwordLabel(new QLabel(this)), m_ipLabel(new QLabel(this)),
      m_userNameEdit(new QLineEdit(this)), m_passwordEdit(new QLineEdit(this)), m_ipEdit(new QLineEdit(this)),
      m_okButton(new CxSkinButton(this)), m_cancelButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgLoginLocal"));
    m_userNameEdit->setObjectName(QStringLiteral("userNameEdit"));
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_ipEdit->setObjectName(QStringLiteral("ipEdit"));
    // The address edit is only for reading; OnOk converts ipText as the caller set it and never
    // reads this edit.
    m_ipEdit->setEnabled(false);
    m_ipLabel->setObjectName(QStringLiteral("ipLabel"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    const int width = DialogUnits::ToPixelsX(kTemplateWidthUnits, DialogUnits::kShellDlg8);
    const int height = DialogUnits::ToPixelsY(kTemplateHeightUnits, DialogUnits::kShellDlg8);
    // The window size comes from the template's dialog units and the ShellDlg 8 font, while the
    // controls are placed in fixed pixels.
    setFixedSize(width, height);
    m_userNameLabel->setGeometry(kLabelX, kUserY, 85, 26);
    m_userNameEdit->setGeometry(kEditX, kUserY, 160, 26);
    m_passwordLabel->setGeometry(kLabelX, kPasswordY, 85, 26);
    m_passwordEdit->setGeometry(kEditX, kPasswordY, 160, 26);
    m_ipLabel->setGeometry(kLabelX, kIpY, 85, 26);
    m_ipEdit->setGeometry(kEditX, kIpY, 160, 26);
    // The buttons sit 15 pixels to each side of the centre. Example: width 400 puts OK at x 97 and
    // Cancel at x 215.
    m_okButton->setGeometry(width / 2 - 88 - 15, kButtonsY, 88, 32);
    m_cancelButton->setGeometry(width / 2 + 15, kButtonsY, 88, 32);

    connect(m_okButton, &CxSkinButton::clicked, this, [this] { OnOk(); });
    connect(m_cancelButton, &CxSkinButton::clicked, this, [this] { reject(); });
}

CDlgLoginLocal::~CDlgLoginLocal() = default;

int CDlgLoginLocal::exec()
{
    OnInitDialog();
    return CDlgPopupBase::exec();
}

void CDlgLoginLocal::OnInitDialog()
{
    // With showIp at zero, each Layout pass moves both buttons and shrinks the window by 20, so
    // the two passes take 40 in all. The buttons go from y 195 to 155.
    Layout();
    InitSkin();
    UpdateLanguage();
    Layout();
    SetTitle(message);
    m_userNameEdit->setText(userText);
    m_passwordEdit->setText(passwordText);
    if (showIp != 0) {
        m_ipEdit->setText(ipText);
    } else {
        m_ipLabel->hide();
        m_ipEdit->hide();
    }
    // Focus goes to the password because the user name usually arrives preset.
    m_passwordEdit->setFocus();
}

void CDlgLoginLocal::Layout()
{
    PlaceTitle();
    if (showIp != 0)
        return;
    // Without the address line the buttons move up and the window shrinks; the prompt lays out
    // twice while it opens, so both end up two steps up.
    m_okButton->move(m_okButton->x(), m_okButton->y() - kIpLineShift);
    m_cancelButton->move(m_cancelButton->x(), m_cancelButton->y() - kIpLineShift);
    setFixedSize(width(), height() - kIpLineShift);
}

void CDlgLoginLocal::PlaceTitle()
{
    LayoutTitleBand();
    // This prompt's title line is wider than the shared band's.
    TitleLabel()->setGeometry(10, 10, 200, 20);
}

void CDlgLoginLocal::resizeEvent(QResizeEvent* event)
{
    // The title is placed after the base handler on every resize, so its wider geometry is the
    // last one applied.
    CDlgPopupBase::resizeEvent(event);
    PlaceTitle();
}

void CDlgLoginLocal::showEvent(QShowEvent* event)
{
    CDlgPopupBase::showEvent(event);
    // The same order applies when the prompt is shown.
    PlaceTitle();
}

void CDlgLoginLocal::InitSkin()
{
    for (CxSkinButton* button : {m_okButton, m_cancelButton})
        button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
}

void CDlgLoginLocal::UpdateLanguage()
{
    m_userNameLabel->setText(CLanguage::Text("tx.Username"));
    m_passwordLabel->setText(CLanguage::Text("tx.Password"));
    m_ipLabel->setText(CLanguage::Text("tx.Ip"));
    m_okButton->SetCaption(CLanguage::Text("tx.OK"));
    m_cancelButton->SetCaption(CLanguage::Text("tx.Cancel"));
}

void CDlgLoginLocal::OnOk()
{
    // Only the user and password come from the edits. All three UTF-8 fields are refreshed before
    // the dialog closes with kResultOk.
    userText = m_userNameEdit->text();
    passwordText = m_passwordEdit->text();
    Tool::WideToUtf8(ipText, ipUtf8);
    Tool::WideToUtf8(userText, userUtf8);
    Tool::WideToUtf8(passwordText, passwordUtf8);
    done(kResultOk);
}
