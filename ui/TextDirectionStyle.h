#pragma once

#include <QProxyStyle>

class QLabel;
class QLineEdit;

// The program's style: the platform's own, with texts drawn as right-to-left readers expect when
// the program runs right to left. No control moves; only the texts inside them change.
// - A label draws its text as a right-to-left paragraph aligned from the right, whatever its first
//   word. Qt would take a label's direction from its text, so that "DNS <Arabic word>" would read
//   backwards and a number would stick to the left edge. A label's picture keeps its place.
// - A text without right-to-left letters (a number, a version, an address, a time, an untranslated
//   key) is drawn as a left-to-right isolate inside a right-to-left paragraph, so that it keeps its
//   own order instead of being split at its blanks and signs; in a text with right-to-left
//   letters, each left-to-right run ("H.264+/H.265+", "Kb/s") is isolated the same way.
// - A control's text follows the direction of its style option, so that a list that keeps its
//   columns left to right still draws its cells and headings right to left.
// - An edit box aligns its text from the right, whatever the text (Qt aligns an edit by its
//   text, so that an address would stick to the left edge).
// In a left-to-right program the style only passes every call through.
class TextDirectionStyle final : public QProxyStyle
{
public:
    // baseStyleName: the style this one draws with (QStyleFactory keys).
    explicit TextDirectionStyle(const QString& baseStyleName);

    // Makes this the application's style (once) and sets the program's direction: the
    // application's layout direction, which Qt hands on to every window and control, and the
    // edit boxes' alignment. Every widget is repainted.
    static void Apply(Qt::LayoutDirection direction);
    // For a label that belongs to what is on its left (a check box's caption, an edit's unit, a
    // title beside its logo or marker or at the start of a caption band): its text keeps against
    // it in either direction instead of running off to the label's far end.
    static void KeepBesideLeftNeighbour(QLabel* label);

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                        const QPixmap& pixmap) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

private:
    // Aligns an edit box for its direction; its own alignment is kept aside to come back to.
    static void AlignEdit(QLineEdit* edit);
};
