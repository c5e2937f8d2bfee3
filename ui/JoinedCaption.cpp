/*
 * Each setter stores its part and calls Update, which gives each label its own part or puts the
 * joined phrase in the holder label.
 */
#include "JoinedCaption.h"

#include "BidiText.h"
#include "Language.h"

#include <QLabel>

JoinedCaption::JoinedCaption(QLabel* captionLabel, QLabel* valueLabel, Holder holder)
    : m_captionLabel(captionLabel), m_valueLabel(valueLabel), m_holder(holder)
{}

void JoinedCaption::SetCaption(const QString& caption)
{
    m_caption = caption;
    Update();
}

void JoinedCaption::SetValue(const QString& value)
{
    m_value = value;
    Update();
}

void JoinedCaption::Update()
{
    // With no value there is nothing to join, so each label shows its own part even right to left.
    if (!CLanguage::IsRightToLeft() || m_value.isEmpty()) {
        m_captionLabel->setText(m_caption);
        m_valueLabel->setText(m_value);
        return;
    }
    const QString joined = BidiText::Join(m_caption, QStringLiteral(" "), m_value);
    QLabel* holder = m_holder == Holder::Caption ? m_captionLabel : m_valueLabel;
    QLabel* other = m_holder == Holder::Caption ? m_valueLabel : m_captionLabel;
    holder->setText(joined);
    // Cleared so the phrase is not shown twice.
    other->clear();
}
