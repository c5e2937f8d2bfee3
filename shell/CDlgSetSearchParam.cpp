#include "CDlgSetSearchParam.h"

#include "Language.h"
#include "TextDirectionStyle.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

CDlgSetSearchParam::CDlgSetSearchParam(QWidget* parent)
    : CDlgPage(parent), m_autoSearchCheck(new QCheckBox(this)), m_periodLabel(new QLabel(this)),
      m_periodCombo(new QComboBox(this)), m_minuteLabel(new QLabel(this)), m_minuteEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("CDlgSetSearchParam"));
    m_autoSearchCheck->setObjectName(QStringLiteral("autoSearchCheck"));
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    m_periodCombo->setObjectName(QStringLiteral("periodCombo"));
    m_minuteLabel->setObjectName(QStringLiteral("minuteLabel"));
    m_minuteEdit->setObjectName(QStringLiteral("minuteEdit"));
    // The period's unit follows its control.
    TextDirectionStyle::KeepBesideLeftNeighbour(m_minuteLabel);

    // The box carries its own caption, as the columns page's boxes do, so that right to left its
    // box stands right of the caption like theirs; a caption of its own beside a bare box would
    // keep the box at the left. It ends where the period's list ends, so that right to left the
    // box stands above the list's end.
    m_autoSearchCheck->setGeometry(30, 40, 220, 24);
    m_periodLabel->setGeometry(30, 84, 120, 24);
    m_periodCombo->setGeometry(150, 82, 100, 28);
    m_minuteLabel->setGeometry(260, 84, 100, 24);
    m_minuteEdit->setGeometry(150, 82, 100, 28);
    // A right-to-left caption stays at the left too: aligned to the right it would touch the list.
    m_periodLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);

    // The free minute entry is kept from an earlier design of the page and never shown.
    m_minuteEdit->hide();
    connect(m_minuteEdit, &QLineEdit::textEdited, this,
            [this] { Tool::ClampEditNumber(m_minuteEdit, 0, 120); });
    m_minuteEdit->installEventFilter(this);

    connect(m_autoSearchCheck, &QCheckBox::clicked, this, [this] { UpdatePeriodEnabled(); });
    UpdateLanguage();
}

bool CDlgSetSearchParam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_minuteEdit && event->type() == QEvent::FocusOut)
        Tool::ClampEditNumber(m_minuteEdit, 45, 120);
    return CDlgPage::eventFilter(watched, event);
}

void CDlgSetSearchParam::showEvent(QShowEvent* event)
{
    CDlgPage::showEvent(event);
    if (!m_periods.empty()) {
        m_autoSearchCheck->setChecked((m_periodic & 0xFF) == 1);
        m_periodCombo->clear();
        for (const int minutes : m_periods)
            m_periodCombo->addItem(QString::number(minutes));
        m_periodCombo->setCurrentIndex(m_periodCombo->findText(QString::number(m_minutes)));
    } else {
        m_autoSearchCheck->setEnabled(false);
        m_autoSearchCheck->setChecked(false);
    }
    UpdatePeriodEnabled();
}

void CDlgSetSearchParam::UpdatePeriodEnabled()
{
    const bool on = m_autoSearchCheck->isChecked();
    m_periodLabel->setEnabled(on);
    m_periodCombo->setEnabled(on);
    m_minuteLabel->setEnabled(on);
}

void CDlgSetSearchParam::ReadPage()
{
    m_periodic = m_autoSearchCheck->isChecked() ? 1 : 0;
    m_minutes = 0;
    if (m_periodCombo->currentIndex() >= 0)
        m_minutes = m_periodCombo->currentText().toInt();
}

void CDlgSetSearchParam::UpdateLanguage()
{
    m_autoSearchCheck->setText(CLanguage::Text("tx.Auto_search"));
    m_periodLabel->setText(CLanguage::Text("tx.Search_period"));
    m_minuteLabel->setText(CLanguage::Text("tx.Minute"));
}

platform::LRESULT CDlgSetSearchParam::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message == WM_USER_LANGUAGE) {
        UpdateLanguage();
        return 1;
    }
    return 0;
}
