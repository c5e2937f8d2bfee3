/*
 * Declares the ports panel: its label, edit and button widgets, the three default ports that
 * ShowDefaultPorts puts back into the edits, and the last request it sent to the page.
 */
#pragma once

#include "BatchRequests.h"
#include "CDlgPage.h"

#include <cstdint>

class CDlgOperate;
class CxSkinButton;
class QLabel;
class QLineEdit;

// The ports panel of the batch page: the HTTP/ONVIF, TCP and RTSP ports every checked device
// gets, prefilled from [DEFAULT_CFG] of Config.ini.
class CDlgModifyPort final : public CDlgPage
{
public:
    // The page must have laid out its panel rectangle before this runs.
    explicit CDlgModifyPort(CDlgOperate& page);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnBnClickedModify();
    void UpdateLanguage();

    QLineEdit* HttpEdit() const { return m_httpEdit; }
    QLineEdit* TcpEdit() const { return m_tcpEdit; }
    QLineEdit* RtspEdit() const { return m_rtspEdit; }
    CxSkinButton* ModifyButton() const { return m_modifyButton; }
    // The request built by the last Modify click, whether or not it was sent.
    const PortChangeRequest& Request() const { return m_request; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void ReadDefaultPorts();
    void ShowDefaultPorts();

    CDlgOperate& m_page;
    QLabel* m_httpLabel;
    QLabel* m_tcpLabel;
    QLabel* m_rtspLabel;
    QLineEdit* m_httpEdit;
    QLineEdit* m_tcpEdit;
    QLineEdit* m_rtspEdit;
    CxSkinButton* m_modifyButton;
    // Built-in defaults, kept when the configuration gives no usable value.
    std::uint16_t m_defaultHttpPort = 80;
    std::uint16_t m_defaultTcpPort = 34567;
    std::uint16_t m_defaultRtspPort = 554;
    PortChangeRequest m_request;
};
