// The pictures shipped in the skin folder: real files of the formats and sizes the program reads.
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

const QString kSkin = QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Skin/");

TEST(Pictures, WindowIconIsAnIconFileWithA32PixelImage)
{
    QImageReader reader(kSkin + QStringLiteral("Logo.ico"));
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    ASSERT_GE(reader.imageCount(), 1);
    bool found32 = false;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        if (image.size() != QSize(32, 32))
            continue;
        found32 = true;
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent outside the badge";
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255) << "opaque inside";
    }
    EXPECT_TRUE(found32);
}

TEST(Pictures, HelpPictureIs640By528Bitmap)
{
    QImageReader reader(kSkin + QStringLiteral("Help.bmp"));
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 528));
    // A drawing, not a blank page: the sketch's dark title band is there.
    EXPECT_EQ(image.pixelColor(300, 50), QColor(49, 49, 49));
}

TEST(Pictures, PageLogoIsAPng)
{
    QImageReader reader(kSkin + QStringLiteral("Pagelogo.png"));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    // It sits in the 60-pixel title band and the 50-pixel band of the help window.
    EXPECT_LE(image.height(), 40);
    EXPECT_GE(image.height(), 24);
}

} // namespace
