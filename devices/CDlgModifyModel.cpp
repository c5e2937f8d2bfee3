/*
 * Builds the fixed-size model-change dialog and checks the new name before closing with OK. exec()
 * first fills the read-only MAC and model fields from macText and modelText, proposes the current
 * model as the new one, and then runs the dialog. The Modify button copies the edit into
 * newModelText. It closes with kResultOk only when the name converts to a non-empty ANSI string
 * whose every byte passes IsAllowedModelName; a failed check shows a tip and leaves the dialog
 * open.
 */
#include "CDlgModifyModel.h"

#include "BitmapResources.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "Tool.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kLabelX = 20;
constexpr int kFieldX = 125;
constexpr int kLabelWidth = 100;
constexpr int kFieldWidth = 175;
constexpr int kRowHeight = 26;
constexpr int kMacY = 60;
constexpr int kModelY = 95;
constexpr int kNewModelY = 130;
constexpr int kModifyY = 180;

} // namespace

CDlgModifyModel::CDlgModifyModel(QWidget* parent)
    : CDlgPopupBase(parent), m_macLabel(new QLabel(this)), m_macEdit(new QLineEdit(this)),
      m_modelLabel(new QLabel(this)), m_modelEdit(new QLineEdit(this)), m_newModelLabel(new QLabel(this)),
      m_newModelEdit(new QLineEdit(this)), m_modifyButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgModifyModel"));
    setFixedSize(kWidth, kHeight);
    m_macEdit->setObjectName(QStringLiteral("macEdit"));
    m_modelEdit->setObjectName(QStringLiteral("modelEdit"));
    m_newModelEdit->setObjectName(QStringLiteral("newModelEdit"));
    m_modifyButton->setObjectName(QStringLiteral("modifyButton"));
    // The MAC and current model are shown only; the user edits just the new-model field.
    m_macEdit->setEnabled(false);
    m_modelEdit->setEnabled(false);

    // Each row puts its label at x 20 and its field at x 125 on the same y, both 26 high; for
    // example, the new-model row spans y 130 to 156.
    const auto row = [](QLabel* label, QLineEdit* field, int y) {
        label->setGeometry(kLabelX, y, kLabelWidth, kRowHeight);
        field->setGeometry(kFieldX, y, kFieldWidth, kRowHeight);
    };
    row(m_macLabel, m_macEdit, kMacY);
    row(m_modelLabel, m_modelEdit, kModelY);
    row(m_newModelLabel, m_newModelEdit, kNewModelY);
    // Centred: (320 - 100) / 2 = 110 pixels from the left edge.
    m_modifyButton->setGeometry((kWidth - 100) / 2, kModifyY, 100, 30);

    connect(m_modifyButton, &CxSkinButton::clicked, this, [this] { OnBnClickedModify(); });
    // Typing, pasting and the dialog's own filling are all kept below 20 bytes.
    connect(m_newModelEdit, &QLineEdit::textChanged, this,
            [this] { Tool::LimitEditAnsiLength(m_newModelEdit); });
}

CDlgModifyModel::~CDlgModifyModel() = default;

int CDlgModifyModel::exec()
{
    // Filling happens on every exec(), so a reused dialog shows the current macText and modelText.
    OnInitDialog();
    return CDlgPopupBase::exec();
}

void CDlgModifyModel::OnInitDialog()
{
    UpdateLanguage();
    m_modifyButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_macEdit->setText(macText);
    m_modelEdit->setText(modelText);
    // The current model is the proposal: Modify without typing keeps it.
    m_newModelEdit->setText(modelText);
    // Centred on the owner's top-level window; without a parent the dialog keeps its position.
    if (const QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
}

void CDlgModifyModel::UpdateLanguage()
{
    SetTitle(CLanguage::Text("tx.Modify_model"));
    m_macLabel->setText(CLanguage::Text("ck.MAC"));
    m_modelLabel->setText(CLanguage::Text("ck.Model"));
    m_newModelLabel->setText(CLanguage::Text("tx.Des_model"));
    m_modifyButton->SetCaption(CLanguage::Text("tx.Modify"));
}

void CDlgModifyModel::resizeEvent(QResizeEvent* event)
{
    CDlgPopupBase::resizeEvent(event);
    PlaceTitle();
}

void CDlgModifyModel::showEvent(QShowEvent* event)
{
    CDlgPopupBase::showEvent(event);
    PlaceTitle();
}

void CDlgModifyModel::PlaceTitle()
{
    LayoutTitleBand();
    // Wide enough for the translated title, which 100 pixels cut off.
    TitleLabel()->setGeometry(10, 10, 220, 20);
}

bool CDlgModifyModel::IsAllowedModelName(const std::string& ansi)
{
    // Only bytes 32 to 126 are accepted, other than the four listed characters: "IPC-01" passes,
    // and "a?b" fails at the question mark. An empty name passes here, which is why the caller
    // checks for emptiness first.
    for (const char c : ansi) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127 || byte == '"' || byte == '\'' || byte == '?' || byte == '\\')
            return false;
    }
    return true;
}

void CDlgModifyModel::OnBnClickedModify()
{
    newModelText = m_newModelEdit->text();
    std::string ansi;
    Tool::WideToAnsi(newModelText, ansi);
    // Text that converts to no bytes at all is refused before the character check, which would
    // accept it.
    if (ansi.empty()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("msg.Err_new_model_empty"), CDlgTip::kStyleWarning);
        return;
    }
    if (!IsAllowedModelName(ansi)) {
        CDlgTip::ShowMessage(this, CLanguage::Text("msg.Contain_Illegal_Char"), CDlgTip::kStyleError);
        return;
    }
    // newModelText has already been overwritten with the edit's text, also on the refused paths
    // above.
    done(kResultOk);
}
