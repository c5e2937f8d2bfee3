#pragma once

#include "ModifyConfigResult.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// Chooses a few device settings at once: language, video standard and output resolution
// (general mode) or an address with its mask and gateway (network mode). Save fills Result().
// The main window keeps one; nothing opens it yet.
class CModifyConfigDlg final : public QDialog
{
public:
    // The eight item boxes in the order of the dialog: three with combos, five with counts.
    enum Item
    {
        kLanguage,
        kVideoStandard,
        kResolution,
        kAudioInputs,
        kAlarmInputs,
        kAlarmOutputs,
        kMaxPlayback,
        kDefaultPlayback,
        kItemCount
    };

    explicit CModifyConfigDlg(QWidget* parent = nullptr);
    ~CModifyConfigDlg() override;

    int exec() override;
    // Sets up the fields and presets; exec() runs it first.
    void OnInitDialog();
    // mode 0 general settings, 1 network settings.
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    void OnItemCheckClicked(int item);
    void OnNetworkCheckClicked();
    // Derives the gateway and mask from a non-blank address.
    void OnAddressChanged();
    void OnSave();

    // The mask of the private range that holds address (host order); "0.0.0.0" outside them.
    static const char* PrivateRangeMask(std::uint32_t address);

    const ModifyConfigResult& Result() const { return m_result; }
    QCheckBox* ItemCheck(int item) const { return m_itemChecks.at(static_cast<std::size_t>(item)); }
    QWidget* ItemField(int item) const { return m_itemFields.at(static_cast<std::size_t>(item)); }
    QCheckBox* NetworkCheck() const { return m_networkCheck; }
    QRadioButton* GeneralRadio() const { return m_generalRadio; }
    QRadioButton* NetworkRadio() const { return m_networkRadio; }
    QComboBox* LanguageCombo() const { return m_languageCombo; }
    QComboBox* VideoStandardCombo() const { return m_videoStandardCombo; }
    QComboBox* ResolutionCombo() const { return m_resolutionCombo; }
    QLineEdit* AddressEdit() const { return m_addressEdit; }
    QLineEdit* MaskEdit() const { return m_maskEdit; }
    QLineEdit* GatewayEdit() const { return m_gatewayEdit; }

private:
    int m_mode = 0;
    std::array<bool, kItemCount> m_itemEnabled{};
    bool m_networkEnabled = false;
    ModifyConfigResult m_result;

    QRadioButton* m_generalRadio;
    QRadioButton* m_networkRadio;
    std::array<QCheckBox*, kItemCount> m_itemChecks{};
    std::array<QWidget*, kItemCount> m_itemFields{};
    QComboBox* m_languageCombo;
    QComboBox* m_videoStandardCombo;
    QComboBox* m_resolutionCombo;
    QCheckBox* m_networkCheck;
    std::array<QLabel*, 3> m_addressLabels{};
    QLineEdit* m_addressEdit;
    QLineEdit* m_maskEdit;
    QLineEdit* m_gatewayEdit;
};
