/*
 * Sets the application font to Liberation Sans at kProgramFontPixels, and makes every font asked
 * for as Tahoma use it.
 */
#include "ProgramFont.h"

#include <QApplication>
#include <QFont>

namespace {

const char* const kNarrowSans = "Liberation Sans";

} // namespace

void ApplyProgramFont()
{
    const QString narrowSans = QString::fromLatin1(kNarrowSans);
    QFont::insertSubstitution(QStringLiteral("Tahoma"), narrowSans);
    QFont font(narrowSans);
    font.setPixelSize(kProgramFontPixels);
    QApplication::setFont(font);
}
