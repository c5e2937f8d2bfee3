/*
 * Applies a channel name and main-stream resolution to every device in a URL list: OnModify opens
 * each device in turn, reads its OSD and codec configurations for channel 0, edits them from the
 * dialog's fields and writes both back. It stops at the first device that will not open and
 * reports that through m_failureBox; read failures are only counted, and RunResult tells the
 * caller how many devices were written. The name edit is kept within ModifyConfigText's limit as
 * the user types.
 */
#include "DlgmModifyConfig.h"

#include "CZYChnOSDCfg.h"
#include "CZYCodeCfg.h"
#include "CZYUrl.h"
#include "DialogUnits.h"
#include "ModifyConfigText.h"
#include "ZYCore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

DlgmModifyConfig::DlgmModifyConfig(QWidget* parent, const QStringList& deviceUrls)
    : QDialog(parent), m_deviceUrls(deviceUrls), m_nameEdit(new QLineEdit(this)),
      m_resolutionBox(new QComboBox(this)), m_modifyButton(new QPushButton(this)),
      m_failureBox([](QWidget* owner, const QString& text) { QMessageBox::warning(owner, QString(), text); })
{
    setObjectName(QStringLiteral("DlgmModifyConfig"));
    setWindowTitle(QStringLiteral("修改配置"));
    // Geometry is given in dialog units and converted to pixels using the kShellDlg9 font metrics.
    const auto px = [](int x, int y, int w, int h) {
        return DialogUnits::ToPixels(QRect(x, y, w, h), DialogUnits::kShellDlg9);
    };
    resize(px(0, 0, 207, 148).size());

    auto* nameLabel = new QLabel(QStringLiteral("通道名称:"), this);
    nameLabel->setGeometry(px(14, 22, 60, 10));
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setGeometry(px(80, 20, 110, 14));
    m_nameEdit->setText(QStringLiteral("CAM 1"));
    connect(m_nameEdit, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });

    auto* resolutionLabel = new QLabel(QStringLiteral("主码流分辨率:"), this);
    resolutionLabel->setGeometry(px(14, 48, 64, 10));
    m_resolutionBox->setObjectName(QStringLiteral("resolutionBox"));
    m_resolutionBox->setGeometry(px(80, 46, 110, 14));
    m_resolutionBox->setEditable(true);
    m_resolutionBox->addItems({QStringLiteral("1920*1080(1080p)"), QStringLiteral("1280*960(960p)"),
                               QStringLiteral("1280*720(720p)")});
    m_resolutionBox->setCurrentIndex(0);

    m_modifyButton->setObjectName(QStringLiteral("modifyButton"));
    m_modifyButton->setText(QStringLiteral("修改"));
    m_modifyButton->setGeometry(px(80, 76, 50, 14));
    connect(m_modifyButton, &QPushButton::clicked, this, [this] { OnModify(); });

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(px(40, 118, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(px(118, 118, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

DlgmModifyConfig::~DlgmModifyConfig() = default;

void DlgmModifyConfig::OnNameChanged()
{
    const QString text = m_nameEdit->text();
    const QString limited = ModifyConfigText::LimitName(text);
    // setText below re-emits textChanged and re-enters here; the early return ends that once the
    // limiter returns the text as is.
    if (limited == text)
        return;
    m_nameEdit->setText(limited);
    m_nameEdit->setCursorPosition(static_cast<int>(limited.size()));
}

DlgmModifyConfig::RunResult DlgmModifyConfig::OnModify()
{
    RunResult result;
    for (const QString& url : m_deviceUrls) {
        // Devices before the failing one stay written; the box appears once and later URLs are not
        // tried.
        if (!ModifyDevice(url, result)) {
            result.openFailed = true;
            m_failureBox(this, QStringLiteral("修改失败！"));
            break;
        }
    }
    return result;
}

bool DlgmModifyConfig::ModifyDevice(const QString& url, RunResult& result)
{
    const CZYUrl deviceUrl(url.toUtf8().toStdString());
    ZYHANDLE session = 0;
    // Only an open failure returns false; a zero session with ZY_OK returns true and is counted
    // nowhere.
    if (ZYDeviceOpen(&session, deviceUrl, 0, nullptr) != ZY_OK)
        return false;
    if (session == 0)
        return true;

    // Both configurations are read before either is written, into fresh objects: a device whose
    // read failed gets nothing written, never a configuration read from another device.
    CZYChnOSDCfg osd;
    osd.m_nChannel = 0;
    CZYCodeCfg codec;
    codec.m_nChannel = 0;
    CZYChnCodeCfg* channel = nullptr;
    // The codec read runs only if the OSD read succeeded, and channel stays null unless both did
    // and GetChnCodeCfg(0) found the channel.
    if (ZYDeviceIoControl(session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, kTimeoutMs) == ZY_OK &&
        ZYDeviceIoControl(session, ZY_CMD_GET_CODEC_CFG, nullptr, &codec, kTimeoutMs) == ZY_OK)
        channel = codec.GetChnCodeCfg(0);
    if (channel == nullptr) {
        ++result.readFailures;
        return true;
    }

    osd.m_nOsdMode = 0;
    // Each part is written only where the device marked it valid; the name goes over as UTF-8
    // bytes with an explicit length.
    if (osd.m_bNameValid) {
        const QByteArray name = m_nameEdit->text().toUtf8();
        osd.SetOSDName(name.constData(), static_cast<int>(name.size()));
    }
    if (osd.m_bElement1Valid)
        osd.m_elements[0].m_nShow = 1;
    if (osd.m_bElement2Valid)
        osd.m_elements[1].m_nShow = 1;
    ZYDeviceIoControl(session, ZY_CMD_SET_OSD_CFG, &osd, nullptr, kTimeoutMs);

    // The combo is editable, so currentText may be typed text rather than a listed entry; the
    // parsed size goes through GetMainstreamSupportResolutionTypeByRetype before it is set.
    const ModifyConfigText::Size size = ModifyConfigText::ParseResolution(m_resolutionBox->currentText());
    channel->SetCurReType(
        1, channel->GetMainstreamSupportResolutionTypeByRetype(CZYSize(size.width, size.height)));
    ZYDeviceIoControl(session, ZY_CMD_SET_CODEC_CFG, &codec, nullptr, kTimeoutMs);
    // Counted once both set calls are issued; their return values are not examined.
    ++result.written;
    return true;
}
