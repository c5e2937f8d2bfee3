/*
 * Builds the password panel of the batch page: three masked edits filtered on every change, a
 * Modify button that hands a request to the page, and a rule label for the password job. The
 * filter clears an edit that holds a refused character and trims one longer than
 * kMaxPasswordBytes. The Modify handler converts the entries to UTF-8, compares the new password
 * with its confirmation, and checks the busy state and the user's answer. It then sends
 * WM_USER_MODIFY_PASSWORD with the address of a local request. Hiding the panel itself clears all
 * three edits.
 */
#include "CDlgModifyPassword.h"

#include "BatchRequests.h"
#include "BidiText.h"
#include "BitmapResources.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "DialogUnits.h"
#include "Language.h"
#include "SecretWipe.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The first character of text that the password check refuses; empty when all pass.
QString FirstRefusedCharacter(const QString& text)
{
    // The text is walked by code point, so a surrogate pair is tested and reported as one
    // character. A character is refused when its conversion fails or yields nothing, or when
    // CheckPasswordChars rejects it.
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        std::string utf8;
        if (!Tool::WideToUtf8(character, utf8) || utf8.empty() || !Tool::CheckPasswordChars(utf8))
            return character;
    }
    return QString();
}

} // namespace

CDlgModifyPassword::CDlgModifyPassword(CDlgOperate& page)
    : CDlgPage(&page), m_page(page), m_oldLabel(new QLabel(this)), m_newLabel(new QLabel(this)),
      m_confirmLabel(new QLabel(this)), m_oldEdit(new QLineEdit(this)), m_newEdit(new QLineEdit(this)),
      m_confirmEdit(new QLineEdit(this)), m_modifyButton(new CxSkinButton(this)),
      m_ruleLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("CDlgModifyPassword"));
    SetPageBackground(Qt::white);
    page.PlacePanel(this);
    m_modifyButton->setObjectName(QStringLiteral("modifyButton"));
    m_modifyButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    int y = 10;
    // Rows are 38 pixels apart, with labels and edits at y 10, 48 and 86, which leaves the Modify
    // button at 134.
    for (auto [label, edit] : {std::pair{m_oldLabel, m_oldEdit}, std::pair{m_newLabel, m_newEdit},
                               std::pair{m_confirmLabel, m_confirmEdit}}) {
        label->setGeometry(10, y, 100, 28);
        edit->setGeometry(120, y, 180, 28);
        edit->setEchoMode(QLineEdit::Password);
        // Each lambda captures its own edit, so the filter always knows which field changed.
        connect(edit, &QLineEdit::textChanged, this, [this, target = edit] { CheckPasswordEdit(target); });
        y += 38;
    }
    m_oldEdit->setObjectName(QStringLiteral("oldEdit"));
    m_newEdit->setObjectName(QStringLiteral("newEdit"));
    m_confirmEdit->setObjectName(QStringLiteral("confirmEdit"));
    m_modifyButton->setGeometry(10, 134, 110, 28);
    m_ruleLabel->setObjectName(QStringLiteral("ruleLabel"));
    m_ruleLabel->setWordWrap(true);
    m_ruleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Below the confirm row, as the template places it (dialog units).
    m_ruleLabel->setGeometry(DialogUnits::ToPixels(QRect(7, 118, 232, 36), DialogUnits::kShellDlg8));
    connect(m_modifyButton, &QAbstractButton::clicked, this, [this] { OnBnClickedModify(); });
    UpdateLanguage();
}

platform::LRESULT CDlgModifyPassword::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message != WM_USER_LANGUAGE)
        return 0;
    UpdateLanguage();
    return 1;
}

void CDlgModifyPassword::UpdateLanguage()
{
    m_oldLabel->setText(CLanguage::Text("tx.Old_pas"));
    m_newLabel->setText(CLanguage::Text("tx.New_pas"));
    m_confirmLabel->setText(CLanguage::Text("tx.Confirm"));
    const QString modify = CLanguage::Text("tx.Modify");
    m_modifyButton->SetCaption(modify);
    m_modifyButton->SetToolTipText(modify);
    m_modifyButton->update();
}

void CDlgModifyPassword::SetRuleText(const QString& text)
{
    m_ruleLabel->setText(text);
}

QString CDlgModifyPassword::RuleText() const
{
    return m_ruleLabel->text();
}

void CDlgModifyPassword::CheckPasswordEdit(QLineEdit* edit)
{
    // The edit's own rewrites come back through textChanged; they are already clean.
    if (m_checking)
        return;
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    m_checking = true;
    std::string utf8;
    Tool::WideToUtf8(text, utf8);
    // When the whole text converts to nothing, the conversion is taken as failed and the first
    // character is reported.
    const QString refused = utf8.empty() ? text.left(1) : FirstRefusedCharacter(text);
    if (!refused.isEmpty()) {
        QString message = CLanguage::Text("strContainIllegalChar");
        // The refused character may be a sign that would stick to the wrong word in a
        // right-to-left sentence.
        message.replace(QStringLiteral("%s"), BidiText::Value(refused));
        // The message is shown first, then the whole entry is cleared, not just the refused
        // character.
        CDlgTip::ShowMessage(this, message, CDlgTip::kStyleError);
        edit->setText(QString());
    } else if (utf8.size() > static_cast<std::size_t>(kMaxPasswordBytes)) {
        // Every accepted character is one byte.
        edit->setText(text.left(kMaxPasswordBytes));
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
    m_checking = false;
}

void CDlgModifyPassword::OnBnClickedModify()
{
    PasswordChangeRequest request;
    std::string confirm;
    // The guard is built before the strings are filled, so it is already in place for every return
    // below, including the early ones.
    const WipeOnExit wipe{&request.oldPassword, &request.newPassword, &confirm};
    Tool::WideToUtf8(m_oldEdit->text(), request.oldPassword);
    Tool::WideToUtf8(m_newEdit->text(), request.newPassword);
    Tool::WideToUtf8(m_confirmEdit->text(), confirm);
    // The comparison is of UTF-8 bytes. The old password is not checked here; it only travels in
    // the request.
    if (request.newPassword != confirm) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.two_pas_inconsistent"), CDlgTip::kStyleWarning);
        return;
    }
    if (m_page.IsBusy()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Ensure_modify_password"), CDlgTip::kStyleQuestion) !=
        1)
        return;
    // The sender is set only after every check has passed. The page receives the address of an
    // object that ends when this method returns.
    request.sender = this;
    platform::SendMessage(&m_page, WM_USER_MODIFY_PASSWORD, reinterpret_cast<platform::WPARAM>(&request), 0);
}

void CDlgModifyPassword::hideEvent(QHideEvent* event)
{
    // An unsent entry never survives a change of panel (the page hid this panel itself, not
    // merely with it); the rule text stays.
    if (isHidden())
        for (QLineEdit* edit : {m_oldEdit, m_newEdit, m_confirmEdit})
            edit->clear();
    CDlgPage::hideEvent(event);
}
