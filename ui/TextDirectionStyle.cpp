#include "TextDirectionStyle.h"

#include "BidiText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

namespace {

// The alignment an edit box's owner gave it, kept while the program runs right to left.
const char* const kOwnAlignmentProperty = "kestrelOwnAlignment";

constexpr int kHorizontalAlignment = Qt::AlignHorizontal_Mask | Qt::AlignAbsolute;
constexpr int kForcedDirection = Qt::TextForceLeftToRight | Qt::TextForceRightToLeft;

const QLabel* LabelPainting(const QPainter* painter)
{
    return qobject_cast<const QLabel*>(dynamic_cast<const QWidget*>(painter->device()));
}

QString DrawnText(const QString& text)
{
    return BidiText::HasRightToLeftLetters(text) ? BidiText::IsolateLeftToRightRuns(text)
                                                 : BidiText::Isolated(text);
}

} // namespace

TextDirectionStyle::TextDirectionStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

void TextDirectionStyle::Apply(Qt::LayoutDirection direction)
{
    if (dynamic_cast<TextDirectionStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new TextDirectionStyle(QApplication::style()->name()));
    QGuiApplication::setLayoutDirection(direction);
    // Lists that keep their columns left to right learn of the change only by being repainted.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            AlignEdit(edit);
        widget->update();
    }
}

void TextDirectionStyle::KeepBesideLeftNeighbour(QLabel* label)
{
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | (vertical ? vertical : Qt::AlignVCenter));
}

void TextDirectionStyle::AlignEdit(QLineEdit* edit)
{
    QVariant own = edit->property(kOwnAlignmentProperty);
    if (!own.isValid()) {
        own = static_cast<int>(edit->alignment());
        edit->setProperty(kOwnAlignmentProperty, own);
    }
    const Qt::Alignment alignment(own.toInt());
    const Qt::Alignment wanted =
        edit->isRightToLeft() ? QStyle::visualAlignment(Qt::RightToLeft, alignment) : alignment;
    if (edit->alignment() != wanted)
        edit->setAlignment(wanted);
}

void TextDirectionStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        AlignEdit(edit);
}

void TextDirectionStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                      const QPalette& palette, bool enabled, const QString& text,
                                      QPalette::ColorRole textRole) const
{
    if (!QGuiApplication::isRightToLeft()) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // A label has already chosen direction and side from its text; choose them from the label.
    if (const QLabel* label = LabelPainting(painter); label != nullptr && label->isRightToLeft()) {
        const int side = static_cast<int>(QStyle::visualAlignment(Qt::RightToLeft, label->alignment()));
        flags = (flags & ~(kHorizontalAlignment | kForcedDirection)) | Qt::TextForceRightToLeft |
                (side & kHorizontalAlignment);
    }
    const bool rightToLeft =
        (flags & Qt::TextForceRightToLeft) != 0 ||
        ((flags & Qt::TextForceLeftToRight) == 0 && painter->layoutDirection() == Qt::RightToLeft);
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, rightToLeft ? DrawnText(text) : text,
                              textRole);
}

void TextDirectionStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                                        const QPixmap& pixmap) const
{
    // Pictures are not text: a label's logo or warning sign stays where the window puts it.
    if (const QLabel* label = LabelPainting(painter); label != nullptr && label->isRightToLeft())
        alignment = static_cast<int>(QStyle::visualAlignment(Qt::LeftToRight, label->alignment()));
    QProxyStyle::drawItemPixmap(painter, rect, alignment, pixmap);
}

void TextDirectionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (!QGuiApplication::isRightToLeft() || option == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Texts drawn for this control take its option's direction, which may differ from the
    // widget's (the headings of a list that keeps its columns left to right).
    const Qt::LayoutDirection painterDirection = painter->layoutDirection();
    painter->setLayoutDirection(option->direction);
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_ItemViewItem && item != nullptr && option->direction == Qt::RightToLeft &&
        !item->text.isEmpty()) {
        QStyleOptionViewItem isolated(*item);
        isolated.text = DrawnText(item->text);
        QProxyStyle::drawControl(element, &isolated, painter, widget);
    } else if (element == CE_MenuItem && menuItem != nullptr && option->direction == Qt::RightToLeft &&
               !menuItem->text.contains(QLatin1Char('\t'))) {
        // A tab would split the text into caption and shortcut, each needing its own isolate.
        QStyleOptionMenuItem isolated(*menuItem);
        isolated.text = DrawnText(menuItem->text);
        QProxyStyle::drawControl(element, &isolated, painter, widget);
    } else {
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    painter->setLayoutDirection(painterDirection);
}
