/*
 * Picks the largest pixel size whose metrics fit a text in its room and sets it on the control.
 * Plain text, a word-wrapped label and a button caption share one downward search in
 * LargestSizeWhere.
 */
#include "FittingFont.h"

#include "CxSkinButton.h"
#include "ProgramFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <functional>

namespace {

// The largest size from the program's down to the floor at which fits holds; the floor otherwise.
int LargestSizeWhere(QFont font, const std::function<bool(const QFontMetrics&)>& fits)
{
    // The floor is returned untested: at 11 pixels only 11 and 10 are tried, else 9.
    for (int pixels = kProgramFontPixels; pixels > FittingFont::kFloorPixels; --pixels) {
        font.setPixelSize(pixels);
        if (fits(QFontMetrics(font)))
            return pixels;
    }
    return FittingFont::kFloorPixels;
}

int ApplyPixelSize(QWidget* control, int pixels)
{
    QFont font = control->font();
    // setFont runs only on a change, so a call after every text update leaves a control that
    // already fits untouched.
    if (font.pixelSize() != pixels) {
        font.setPixelSize(pixels);
        control->setFont(font);
    }
    return pixels;
}

} // namespace

namespace FittingFont {

int PixelSizeFor(const QFont& font, const QString& text, int room)
{
    return LargestSizeWhere(
        font, [&text, room](const QFontMetrics& metrics) { return metrics.horizontalAdvance(text) <= room; });
}

int FitText(QWidget* control, const QString& text, int room)
{
    return ApplyPixelSize(control, PixelSizeFor(control->font(), text, room));
}

int FitLabel(QLabel* label)
{
    // A negative indent counts as none.
    const int inset = label->margin() + std::max(label->indent(), 0);
    const QRect room = label->contentsRect().adjusted(inset, label->margin(), -inset, -label->margin());
    const QString text = label->text();
    if (!label->wordWrap())
        return FitText(label, text, room.width());
    const int pixels = LargestSizeWhere(label->font(), [&text, &room](const QFontMetrics& metrics) {
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
        return wrapped.width() <= room.width() && wrapped.height() <= room.height();
    });
    return ApplyPixelSize(label, pixels);
}

int FitCaption(CxSkinButton* button)
{
    return FitText(button, button->Caption(), button->CaptionRoom());
}

} // namespace FittingFont
