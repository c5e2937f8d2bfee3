/*
 * Builds the About settings page: the program name in a large bold label, plus two lines (version
 * and release time) whose caption and value labels are joined through JoinedCaption. SetTexts only
 * stores the three texts, and they reach the labels at the first show. So SetTexts must be called
 * before the page is first shown, and later calls change nothing on screen. The captions come from
 * the language table and are refreshed on each language message.
 */
#include "CDlgSetAbout.h"

#include "Language.h"
#include "UserMessages.h"

#include <QKeyEvent>
#include <QLabel>

// The JoinedCaption members are built from labels created earlier in this list. This works only
// because the header declares the labels before the JoinedCaption members.
CDlgSetAbout::CDlgSetAbout(QWidget* parent)
    : CDlgPage(parent), m_programNameLabel(new QLabel(this)), m_versionCaptionLabel(new QLabel(this)),
      m_versionLabel(new QLabel(this)), m_releaseCaptionLabel(new QLabel(this)),
      m_releaseTimeLabel(new QLabel(this)),
      m_versionLine(m_versionCaptionLabel, m_versionLabel, JoinedCaption::Holder::Value),
      m_releaseLine(m_releaseCaptionLabel, m_releaseTimeLabel, JoinedCaption::Holder::Value)
{
    setObjectName(QStringLiteral("CDlgSetAbout"));
    m_programNameLabel->setObjectName(QStringLiteral("programNameLabel"));
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_releaseTimeLabel->setObjectName(QStringLiteral("releaseTimeLabel"));

    QFont nameFont = m_programNameLabel->font();
    nameFont.setPixelSize(20);
    nameFont.setBold(true);
    m_programNameLabel->setFont(nameFont);
    m_programNameLabel->setGeometry(30, 30, 360, 30);
    m_versionCaptionLabel->setGeometry(30, 80, 120, 24);
    m_versionLabel->setGeometry(150, 80, 260, 24);
    m_releaseCaptionLabel->setGeometry(30, 114, 120, 24);
    m_releaseTimeLabel->setGeometry(150, 114, 260, 24);
    // Right-to-left captions stay at the left too, as the page keeps its left-to-right layout;
    // aligned to the right they would run into the values beside them.
    for (QLabel* caption : {m_versionCaptionLabel, m_releaseCaptionLabel})
        caption->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    UpdateLanguage();
}

void CDlgSetAbout::SetTexts(const QString& programName, const QString& version, const QString& releaseTime)
{
    m_programName = programName;
    m_version = version;
    m_releaseTime = releaseTime;
}

void CDlgSetAbout::showEvent(QShowEvent* event)
{
    CDlgPage::showEvent(event);
    // The stored texts are copied into the labels once; later shows keep whatever was set then.
    if (m_firstShow) {
        m_firstShow = false;
        m_programNameLabel->setText(m_programName);
        m_versionLine.SetValue(m_version);
        m_releaseLine.SetValue(m_releaseTime);
    }
}

// Only the captions are translated; the name, version and release values stay exactly as given.
void CDlgSetAbout::UpdateLanguage()
{
    m_versionLine.SetCaption(CLanguage::Text("tx.Version"));
    m_releaseLine.SetCaption(CLanguage::Text("tx.Release"));
}

platform::LRESULT CDlgSetAbout::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message == WM_USER_LANGUAGE) {
        UpdateLanguage();
        return 1;
    }
    return 0;
}
