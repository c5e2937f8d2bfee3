// Decodes the written pictures with an independent reader (zbarimg of zbar-tools): what comes
// back must be the exact text.
#include "CQrEncoder.h"
#include "QrBitmapWriter.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

class QrDecode : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        ASSERT_FALSE(m_zbarimg.isEmpty()) << "zbarimg not found: install zbar-tools (scripts/setup.sh)";
    }

    // Writes the picture of the text for a version-4 request of 33 x 33 pixels, checks that Qt
    // reads the bitmap, enlarges it and returns what zbarimg decodes. version: the one used.
    std::string WriteAndDecode(const std::string& text, int& version)
    {
        const QString bmpPath = m_dir.filePath(QStringLiteral("picture.bmp"));
        const QString pngPath = m_dir.filePath(QStringLiteral("picture.png"));
        QrPictureRequest request{4, 33, 33};
        int width = request.width;
        int height = request.height;
        const std::string path = bmpPath.toStdString();
        if (WriteQrBitmap(text.c_str(), path.c_str(), &request, &width, &height) != 0) {
            ADD_FAILURE() << "writer failed for " << text;
            return {};
        }
        version = request.version;

        const QImage bitmap(bmpPath);
        if (bitmap.isNull() || bitmap.width() != width + 10 + width % 2 || bitmap.height() != height + 10) {
            ADD_FAILURE() << "the bitmap does not read back as " << width << " x " << height;
            return {};
        }
        // The top-left finder's corner is dark where the symbol starts.
        EXPECT_EQ(bitmap.pixelColor(5, 5).lightness() < 64, true);
        EXPECT_EQ(bitmap.pixelColor(4, 4).lightness() > 192, true);
        const QImage large = bitmap.scaled(bitmap.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!large.save(pngPath, "PNG")) {
            ADD_FAILURE() << "cannot save " << pngPath.toStdString();
            return {};
        }

        QProcess zbar;
        zbar.start(m_zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), pngPath});
        if (!zbar.waitForFinished(30000)) {
            ADD_FAILURE() << "zbarimg did not finish";
            return {};
        }
        std::string decoded = zbar.readAllStandardOutput().toStdString();
        if (!decoded.empty() && decoded.back() == '\n') {
            decoded.pop_back();
        }
        return decoded;
    }

    QTemporaryDir m_dir;
    QString m_zbarimg;
};

// Bytes that a version-v symbol at level Q holds in byte mode, and no more.
std::size_t ByteCapacity(int version)
{
    const int countBits = version <= 9 ? 8 : 16;
    return static_cast<std::size_t>((CQrEncoder::DataCapacity(version) * 8 - 4 - countBits) / 8);
}

std::string RandomText(std::mt19937& random, std::size_t length)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_.:/@#";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kAlphabet[random() % (sizeof kAlphabet - 1)]);
    }
    return text;
}

} // namespace

TEST_F(QrDecode, TextsDecodeToThemselves)
{
    struct Case
    {
        std::string text;
        int version; // 0: whatever the text needs
    };
    std::mt19937 random(4242);
    const Case cases[] = {
        {"0123456789", 4},
        {"314159265358979323846264338327950288419716939937510582097494459230781640628620899862803482534211706"
         "79",
         4},
        {"HELLO WORLD $%*+-./:", 4},
        {"kestrel camera on the lan", 4},
        {"Cam-07 Lobby: 192.168.1.64 user=admin", 4},
        {"7H3K9QZB2M5X", 4},
        {"abc0123456789012345xyz", 4},
        {"ABCDEFGH0123456789012345678", 4},
        {std::string(63, 'z'), 6},
        {RandomText(random, 63), 0},
        {std::string(63, '9'), 4},
        {std::string(ByteCapacity(4) + 1, 'm'), 5},
        {std::string(ByteCapacity(9) + 1, 'm'), 10},
        {std::string(ByteCapacity(26) + 1, 'm'), 27},
        {RandomText(random, ByteCapacity(39) + 1), 0},
        {std::string(ByteCapacity(39) + 1, 'm'), 40},
        {std::string(3993, '5'), 40},
        {std::string(2420, 'K'), 40},
    };
    for (const Case& c : cases) {
        int version = 0;
        EXPECT_EQ(WriteAndDecode(c.text, version), c.text) << c.text.size() << " bytes";
        if (c.version != 0) {
            EXPECT_EQ(version, c.version) << c.text.size() << " bytes";
        }
    }
}

TEST_F(QrDecode, KanjiDecodesAsShiftJis)
{
    // Shift JIS for the Japanese word for Japan, and the same text back in UTF-8.
    int version = 0;
    EXPECT_EQ(WriteAndDecode("\x93\xFA\x96\x7B", version), "\xE6\x97\xA5\xE6\x9C\xAC");
}

// A full symbol of every version: the block structure, alignment patterns and version
// information of each one must be right for the reader to get the text back.
TEST_F(QrDecode, EveryVersionFilledToCapacity)
{
    std::mt19937 random(40);
    for (int version = 1; version <= CQrEncoder::kMaxVersion; ++version) {
        std::string text;
        for (std::size_t i = 0; i < ByteCapacity(version); ++i) {
            text.push_back(static_cast<char>('a' + random() % 26));
        }
        int used = 0;
        EXPECT_EQ(WriteAndDecode(text, used), text) << "version " << version;
        EXPECT_EQ(used, version < 4 ? 4 : version);
    }
}
