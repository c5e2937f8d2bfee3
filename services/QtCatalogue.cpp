#include "QtCatalogue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// The catalogue installed last; it belongs to the application object and goes with it.
QPointer<QTranslator>& Installed()
{
    static QPointer<QTranslator> installed;
    return installed;
}

} // namespace

QString QtCatalogue::PathOf(const QString& localeName)
{
    if (localeName.isEmpty())
        return QString();
    // Exactly the locale's own file: another country's catalogue of the language is not taken
    // for it, so that a language Qt has no catalogue for stays English.
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") +
                         localeName + QStringLiteral(".qm");
    return QFileInfo::exists(path) ? path : QString();
}

bool QtCatalogue::Install(const QString& localeName)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    QPointer<QTranslator>& installed = Installed();
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString path = PathOf(localeName);
    if (path.isEmpty())
        return false;
    auto* translator = new QTranslator(application);
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}
