#pragma once

#include <QString>

// Qt's own texts (the file dialogs' labels and buttons, standard buttons, an edit's context menu)
// in the program's language: Qt's translation catalogue "qtbase_<locale>" from Qt's translations
// folder, installed on the application in place of the one installed before. A language Qt has
// no catalogue for leaves Qt's texts in English.
class QtCatalogue final
{
public:
    // Removes the catalogue installed before and installs that of localeName ("de", "zh_CN");
    // true when Qt has one for it. Needs the application object; call it on its thread.
    static bool Install(const QString& localeName);
    // The path of Qt's catalogue of localeName, empty when Qt has none.
    static QString PathOf(const QString& localeName);
};
