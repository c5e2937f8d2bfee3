#pragma once

#include <QString>

class QLabel;

// A caption label and the value label right of it that read as one phrase ("Devices found" and
// the count, "Version:" and the version). In a left-to-right language each label shows its own
// part. In a right-to-left language the caption has to come first, at the right, which two labels
// placed left to right cannot show without moving; there the holder label shows caption and value
// joined (BidiText::Join, the value isolated) and the other label is left empty. Neither label
// moves or changes its visibility. A missing value shows as in a left-to-right language.
class JoinedCaption final
{
public:
    enum class Holder
    {
        Caption,
        Value
    };

    // The labels belong to the owner's window and outlive this object.
    JoinedCaption(QLabel* captionLabel, QLabel* valueLabel, Holder holder);

    void SetCaption(const QString& caption);
    void SetValue(const QString& value);
    const QString& Caption() const { return m_caption; }
    const QString& Value() const { return m_value; }
    // Shows the parts for the direction of the language loaded now.
    void Update();

private:
    QLabel* m_captionLabel;
    QLabel* m_valueLabel;
    Holder m_holder;
    QString m_caption;
    QString m_value;
};
