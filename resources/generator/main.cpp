// Draws the program's pictures into the resources folder given as the one argument:
//   bitmaps/            the button faces and the message-box picture, built into the program
//   Config File/Skin/   Logo.ico, Pagelogo.png and Help.bmp, shipped beside the program; the help
//                       picture takes its captions from Config File/Lang/eng.lang
#include "FalconMark.h"
#include "HelpPicture.h"
#include "IconFile.h"
#include "Language.h"
#include "ProfileFile.h"
#include "SkinPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

namespace {

bool Save(const QImage& image, const QString& path)
{
    // Bitmaps are written without alpha: 24 bits per pixel.
    const QImage output =
        path.endsWith(QStringLiteral(".bmp")) ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!output.save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: kestrel_picture_generator <resources folder>\n";
        return 2;
    }
    const QDir root(args.at(1));
    const QString bitmaps = root.filePath(QStringLiteral("bitmaps"));
    const QString skin = root.filePath(QStringLiteral("Config File/Skin"));
    if (!QDir().mkpath(bitmaps) || !QDir().mkpath(skin)) {
        QTextStream(stderr) << "cannot create the output folders\n";
        return 1;
    }

    using Face = SkinPictures::Face;
    struct Output
    {
        QImage image;
        const char* name;
    };
    const Output pictures[] = {
        {SkinPictures::StandardButton(Face::Normal), "StandardNormal.bmp"},
        {SkinPictures::StandardButton(Face::Pressed), "StandardPressed.bmp"},
        {SkinPictures::StandardButton(Face::Hover), "StandardHover.bmp"},
        {SkinPictures::StandardButton(Face::Disabled), "StandardDisabled.bmp"},
        {SkinPictures::CloseButton(Face::Normal), "CloseNormal.bmp"},
        {SkinPictures::CloseButton(Face::Pressed), "ClosePressed.bmp"},
        {SkinPictures::CloseButton(Face::Hover), "CloseHover.bmp"},
        {SkinPictures::Warning(), "Warning.bmp"},
    };
    bool ok = true;
    for (const Output& picture : pictures)
        ok = Save(picture.image, bitmaps + QLatin1Char('/') + QString::fromLatin1(picture.name)) && ok;

    ok = Save(FalconMark::Badge(32), skin + QStringLiteral("/Pagelogo.png")) && ok;
    // The help picture shows the program's English captions and its name as the window shows them.
    const QString english = root.filePath(QStringLiteral("Config File/Lang/eng.lang"));
    const QString config = root.filePath(QStringLiteral("Config File/Config/Config.ini"));
    if (!QFileInfo::exists(english) || !CLanguage::GetInstance()->Load(english)) {
        QTextStream(stderr) << "cannot read " << english << '\n';
        return 1;
    }
    const QString programName =
        QString::fromStdString(platform::ReadProfileString(config.toStdString(), "SETTING", "App_Name", "", 512));
    ok = Save(HelpPicture::Draw(programName), skin + QStringLiteral("/Help.bmp")) && ok;
    const QString iconPath = skin + QStringLiteral("/Logo.ico");
    if (IconFile::Write(iconPath, {FalconMark::Badge(16), FalconMark::Badge(32), FalconMark::Badge(48)}))
        QTextStream(stdout) << iconPath << '\n';
    else
        ok = false;
    return ok ? 0 : 1;
}
