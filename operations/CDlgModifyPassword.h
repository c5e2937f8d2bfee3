#pragma once

#include "CDlgPage.h"

#include <string>

class CDlgOperate;
class CxSkinButton;
class QLabel;
class QLineEdit;

// The password panel of the batch page: the current password, the new one twice, and the rule
// text in which the password job shows a device's password rule when the new password breaks it.
class CDlgModifyPassword final : public CDlgPage
{
public:
    static constexpr int kMaxPasswordBytes = 64;

    explicit CDlgModifyPassword(CDlgOperate& page);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // Keystroke filter of one of the three edits.
    void CheckPasswordEdit(QLineEdit* edit);
    void OnBnClickedModify();
    void UpdateLanguage();

    // Written by the password job.
    void SetRuleText(const QString& text);
    QString RuleText() const;

    QLineEdit* OldEdit() const { return m_oldEdit; }
    QLineEdit* NewEdit() const { return m_newEdit; }
    QLineEdit* ConfirmEdit() const { return m_confirmEdit; }
    CxSkinButton* ModifyButton() const { return m_modifyButton; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    CDlgOperate& m_page;
    QLabel* m_oldLabel;
    QLabel* m_newLabel;
    QLabel* m_confirmLabel;
    QLineEdit* m_oldEdit;
    QLineEdit* m_newEdit;
    QLineEdit* m_confirmEdit;
    CxSkinButton* m_modifyButton;
    QLabel* m_ruleLabel;
    bool m_checking = false;
};
