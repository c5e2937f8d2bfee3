#pragma once

#include "CDlgPopupBase.h"

#include <QString>
#include <string>

class CxSkinButton;
class QLabel;
class QLineEdit;

// The model change of one device: shows its MAC and current model and takes a new model name.
// The caller sets macText and modelText before exec(); OK (1) only with a name in newModelText
// that is not empty, shorter than 20 bytes and made of printable ASCII without the quote,
// apostrophe, question mark and backslash.
class CDlgModifyModel final : public CDlgPopupBase
{
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 230;

    explicit CDlgModifyModel(QWidget* parent = nullptr);
    ~CDlgModifyModel() override;

    int exec() override;

    QString macText;
    QString modelText;
    QString newModelText;

    // Whether every byte of the name may go into a model name.
    static bool IsAllowedModelName(const std::string& ansi);
    void OnBnClickedModify();

    QLineEdit* MacEdit() const { return m_macEdit; }
    QLineEdit* ModelEdit() const { return m_modelEdit; }
    QLineEdit* NewModelEdit() const { return m_newModelEdit; }
    CxSkinButton* ModifyButton() const { return m_modifyButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void UpdateLanguage();
    void PlaceTitle();

    QLabel* m_macLabel;
    QLineEdit* m_macEdit;
    QLabel* m_modelLabel;
    QLineEdit* m_modelEdit;
    QLabel* m_newModelLabel;
    QLineEdit* m_newModelEdit;
    CxSkinButton* m_modifyButton;
};
