// Looks at what the user sees of the row actions: the context menus of a camera and a recorder,
// the model dialog and the live preview window, in English and in Chinese. With
// KESTREL_SHOT_DIR set, each picture is also saved there as PNG.
#include "CDlgDevInfo.h"
#include "CDlgModifyModel.h"
#include "CDlgPreview.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "Language.h"
#include "UserMessages.h"
#include "ZYPanelView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const char* const kScreensFleet = R"(
[device]
class = camera
mac = 02:4B:44:00:00:01
ip = 127.1.0.9
tcp_port = 9601
model = IPC-5120-Z
cloud_id = KS0000000001
flags = 1
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:00:00:03
ip = 127.1.0.11
tcp_port = 9603
type = NVR
model = NVR-3216
flags = 1
user = admin zeduv
)";

QImage Shot(QWidget* widget, const QString& name)
{
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return picture;
}

// How many different colours a region holds: a picture, not a flat fill.
int ColourCount(const QImage& image, const QRect& region)
{
    QSet<QRgb> colours;
    for (int y = region.top(); y <= region.bottom(); y += 3) {
        for (int x = region.left(); x <= region.right(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

class RowActionScreens : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        Open(kScreensFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 2);
        Panel()->SetModelMode(true);
    }

    void SetLanguage(int index)
    {
        platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, static_cast<platform::WPARAM>(index), 0);
        QTest::qWait(50);
    }

    // The open context menu of a row, with its preview submenu open for a camera.
    QImage MenuShot(const char* mac, const QString& name)
    {
        const int row = RowOfMac(mac);
        const QPoint point = List()->visualItemRect(List()->topLevelItem(row)).center();
        QImage picture;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !picture.isNull())
                return;
            picture = Shot(menu, name);
            menu->close();
        });
        poll.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, List()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(List()->viewport(), &event);
        return picture;
    }
};

TEST_F(RowActionScreens, MenusModelDialogAndPreviewInEnglishChineseAndArabic)
{
    const struct
    {
        int index;
        const char* suffix;
    } languages[] = {{0, "-english"}, {1, "-chinese"}, {20, "-arabic"}};
    for (const auto& [language, languageSuffix] : languages) {
        SetLanguage(language);
        const QString suffix = QLatin1String(languageSuffix);
        SCOPED_TRACE(suffix.toStdString());

        const QImage camera = MenuShot("02:4B:44:00:00:01", QStringLiteral("menu-camera") + suffix);
        const QImage recorder = MenuShot("02:4B:44:00:00:03", QStringLiteral("menu-recorder") + suffix);
        ASSERT_FALSE(camera.isNull());
        ASSERT_FALSE(recorder.isNull());
        // Seven entries each (the camera's preview instead of the recorder's channel settings).
        EXPECT_EQ(camera.height(), recorder.height());
        EXPECT_GT(ColourCount(camera, camera.rect()), 2);

        CDlgModifyModel model(m_window.get());
        model.macText = QStringLiteral("02:4B:44:00:00:01");
        model.modelText = QStringLiteral("IPC-5120-Z");
        QImage modelPicture;
        QTimer::singleShot(50, &model, [&] {
            model.NewModelEdit()->setText(QStringLiteral("IPC-5120-ZX"));
            modelPicture = Shot(&model, QStringLiteral("model-dialog") + suffix);
            model.reject();
        });
        model.exec();
        ASSERT_EQ(modelPicture.size(), QSize(CDlgModifyModel::kWidth, CDlgModifyModel::kHeight));
        EXPECT_EQ(QColor(modelPicture.pixel(150, 5)), QColor(49, 49, 49));
        EXPECT_EQ(QColor(modelPicture.pixel(5, CDlgModifyModel::kHeight - 5)), QColor(Qt::white));

        DeviceRecord* record = nullptr;
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac("02:4B:44:00:00:01"), &record, error), 1);
        QImage previewPicture;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = dynamic_cast<CDlgPreview*>(QApplication::activeModalWidget());
            if (preview == nullptr || !previewPicture.isNull())
                return;
            ZYPanelView* view = nullptr;
            for (QWidget* child : preview->VideoArea()->findChildren<QWidget*>()) {
                if (auto* candidate = dynamic_cast<ZYPanelView*>(child))
                    view = candidate;
            }
            QElapsedTimer clock;
            clock.start();
            while (view != nullptr && view->FramesDrawn() < 5 && clock.elapsed() < 8000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            previewPicture = Shot(preview, QStringLiteral("preview") + suffix);
            QTest::mouseClick(preview->ExitButton(), Qt::LeftButton);
        });
        poll.start();
        Panel()->PreviewDevice(RowOfMac("02:4B:44:00:00:01"), CDlgDevInfo::kMainStream);
        ASSERT_FALSE(previewPicture.isNull());
        EXPECT_EQ(QColor(previewPicture.pixel(previewPicture.width() / 2, 5)),
                  CDlgPreview::BackgroundColor());
        // The video area shows a picture.
        EXPECT_GT(ColourCount(previewPicture, QRect(0, CDlgPreview::kBandHeight, previewPicture.width(),
                                                    previewPicture.height() - CDlgPreview::kBandHeight)),
                  20);
    }
    SetLanguage(0);
}

} // namespace
