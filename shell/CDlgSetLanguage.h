#pragma once

#include "KestrelConfig.h"
#include "CDlgPage.h"

#include <map>

class QComboBox;
class QLabel;
class QRadioButton;

// Settings page: the user-interface language, chosen from the languages Config.ini offers.
class CDlgSetLanguage final : public CDlgPage
{
public:
    // Item data of a language whose key names no row of the language table.
    static constexpr int kNoLanguageRow = 26;

    explicit CDlgSetLanguage(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void SetLanguages(const std::map<int, LanguageListEntry>& languages) { m_languages = languages; }
    int LanguageIndex() const { return m_languageIndex; }
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    // Language-table row of the selected item; 0 when nothing is selected.
    int SelectedLanguage() const;

    // Row of the language table whose file name, cut before its first ".", is key (ignoring case).
    static int LanguageRowOfKey(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateLanguage();

    QLabel* m_languageLabel;
    QComboBox* m_languageCombo;
    QRadioButton* m_englishRadio;
    QRadioButton* m_farsiRadio;
    int m_languageIndex = 0;
    std::map<int, LanguageListEntry> m_languages;
    bool m_firstShow = true;
};
