#pragma once

#include <QString>

class CxSkinButton;
class QFont;
class QLabel;
class QWidget;

// A smaller font for the few controls whose translated text has no shorter wording. The control's
// font steps down one pixel at a time from the program's size to a floor until its text fits its
// room, and goes back to the program's size once the text fits there again. Owners call it right
// after they set the text, so a language changed at run time fits the control anew; controls
// that do not call it keep the program's font whatever their text.
namespace FittingFont {

constexpr int kFloorPixels = 9;

// The largest pixel size from kProgramFontPixels down to kFloorPixels at which text, in font at
// that size, is at most room pixels wide; kFloorPixels when none is.
int PixelSizeFor(const QFont& font, const QString& text, int room);

// Gives control's font the size at which text fits room; returns that size.
int FitText(QWidget* control, const QString& text, int room);
// The label's own text: one line in its contents less margin and indent, or, for a word-wrapped
// label, wrapped to that width within its height.
int FitLabel(QLabel* label);
// The button's drawn caption in its caption room.
int FitCaption(CxSkinButton* button);

} // namespace FittingFont
