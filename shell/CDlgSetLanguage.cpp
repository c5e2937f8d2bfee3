/*
 * Builds the language page: a caption and a combo box of the entries in m_languages, each item
 * carrying the language-table id that its key matches. The list is filled at the first show. Every
 * show then selects the item whose data equals m_languageIndex; if no item matches, findData gives
 * -1 and nothing is selected. SelectedLanguage reports the chosen item's id for the caller to
 * apply.
 */
#include "CDlgSetLanguage.h"

#include "Language.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

CDlgSetLanguage::CDlgSetLanguage(QWidget* parent)
    : CDlgPage(parent), m_languageLabel(new QLabel(this)), m_languageCombo(new QComboBox(this)),
      m_englishRadio(new QRadioButton(QStringLiteral("English"), this)),
      m_farsiRadio(new QRadioButton(QString::fromUtf8("فارسی"), this))
{
    setObjectName(QStringLiteral("CDlgSetLanguage"));
    m_languageLabel->setObjectName(QStringLiteral("languageLabel"));
    m_languageCombo->setObjectName(QStringLiteral("languageCombo"));
    m_languageLabel->setGeometry(30, 40, 120, 24);
    m_languageCombo->setGeometry(150, 38, 200, 28);
    // A right-to-left caption stays at the left too: aligned to the right it would touch the list.
    m_languageLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Kept from the page's first design; nothing shows them.
    m_englishRadio->setGeometry(30, 90, 120, 24);
    m_farsiRadio->setGeometry(150, 90, 120, 24);
    m_englishRadio->hide();
    m_farsiRadio->hide();
    UpdateLanguage();
}

// Compares the key with the part of the table's file name before the first dot, ignoring case. A
// name without a dot is compared whole, because left(-1) returns the full string. A key with no
// matching row gives kNoLanguageRow.
int CDlgSetLanguage::LanguageRowOfKey(const QString& key)
{
    const auto& table = LanguageTable();
    for (const LanguageEntry& row : table) {
        const QString file = QString::fromUtf16(row.file);
        const QString stem = file.left(file.indexOf(QLatin1Char('.')));
        if (stem.compare(key, Qt::CaseInsensitive) == 0)
            return row.id;
    }
    return kNoLanguageRow;
}

int CDlgSetLanguage::SelectedLanguage() const
{
    // With an empty combo or no selection, language id 0 is reported.
    const int current = m_languageCombo->currentIndex();
    if (current < 0)
        return 0;
    return m_languageCombo->itemData(current).toInt();
}

void CDlgSetLanguage::showEvent(QShowEvent* event)
{
    CDlgPage::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // Items are added in the order m_languages iterates, and a key without a table row still
        // gets an item whose data is kNoLanguageRow.
        for (const auto& [position, entry] : m_languages)
            m_languageCombo->addItem(entry.displayText, LanguageRowOfKey(entry.key));
    }
    // Unapplied choices are dropped: the page always shows the language in force.
    m_languageCombo->setCurrentIndex(m_languageCombo->findData(m_languageIndex));
}

void CDlgSetLanguage::UpdateLanguage()
{
    // Only the caption follows the language; the item texts come from m_languages.
    m_languageLabel->setText(CLanguage::Text("tx.Language"));
}

// Returns 1 only for the language message, after refreshing the caption.
platform::LRESULT CDlgSetLanguage::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message == WM_USER_LANGUAGE) {
        UpdateLanguage();
        return 1;
    }
    return 0;
}
