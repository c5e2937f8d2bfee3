#include "ProgramFont.h"

#include <QApplication>
#include <QFont>

namespace {

constexpr int kDialogFontPixels = 11;
const char* const kNarrowSans = "Liberation Sans";

} // namespace

void ApplyProgramFont()
{
    const QString narrowSans = QString::fromLatin1(kNarrowSans);
    QFont::insertSubstitution(QStringLiteral("Tahoma"), narrowSans);
    QFont font(narrowSans);
    font.setPixelSize(kDialogFontPixels);
    QApplication::setFont(font);
}
