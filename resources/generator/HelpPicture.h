#pragma once

#include <QImage>
#include <QStringList>

// The help picture (640 x 528): a sketch of the main window at half its real size, drawn with
// the program's own captions (the texts of the language loaded in CLanguage; the generator
// loads eng.lang) and its own button pictures, with numbered call-outs and a legend that names
// the controls by their captions.
class HelpPicture final
{
public:
    // programName: the title band's text (App_Name of Config.ini). captions, when given,
    // receives every text drawn from a language key, in drawing order.
    static QImage Draw(const QString& programName, QStringList* captions = nullptr);
};
