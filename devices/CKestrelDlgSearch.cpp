// The LAN search of the main window: the request, the worker thread that fills the device map,
// the customer filter and the end notifications of the pages.
#include "CDlgDevInfo.h"
#include "CDlgOperate.h"
#include "CKestrelDlg.h"
#include "CxSkinButton.h"
#include "Scoutlink.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>

namespace {

constexpr int kSearchFlags = 2;
constexpr int kSearchTimeoutMs = 3000;

} // namespace

void CKestrelDlg::SetPointSearch(bool on, const std::string& startIp, const std::string& endIp)
{
    m_pointSearch = on ? 1 : 0;
    m_pointStartIp = on ? startIp : std::string();
    m_pointEndIp = on ? endIp : std::string();
}

void CKestrelDlg::LogoutAll()
{
    for (auto& [mac, record] : m_mapDevices) {
        if (record.loggedIn == 1)
            SDK_Logout(record.loginHandle);
    }
    while (!m_listPendingLogout.empty()) {
        SDK_Logout(m_listPendingLogout.front());
        m_listPendingLogout.pop_front();
    }
}

void CKestrelDlg::StartSearch()
{
    if (m_searching) {
        m_searchRequestPending = true;
        return;
    }
    JoinSearchWorker();
    LogoutAll();
    // The pages drop their rows before the records those rows point to are erased.
    platform::SendMessage(m_devInfo, WM_USER_SEARCH_BEGIN, 0, 0);
    platform::SendMessage(m_operate, WM_USER_SEARCH_BEGIN, 0, 0);
    m_mapDevices.clear();
    if (m_searchBuffer.empty())
        m_searchBuffer.resize(SDK_SEARCH_BUFFER_SIZE);
    // Set here, not by the worker, so that no second request can slip in before it starts.
    m_searching = 1;
    m_searchWorkerFinished = false;
    m_searchThread = std::thread(&CKestrelDlg::SearchThreadProc, this, m_pointSearch != 0, m_pointStartIp,
                                 m_pointEndIp, m_config.CustomerId());
}

void CKestrelDlg::SearchThreadProc(bool pointSearch, std::string startIp, std::string endIp,
                                   std::string customerId)
{
    platform::PostMessage(this, kMsgSearchWorkerBegin, 0, 0);
    m_searchEntryCount = 0;
    std::fill(m_searchBuffer.begin(), m_searchBuffer.end(), std::uint8_t{0});

    int count = 0;
    const int size = static_cast<int>(m_searchBuffer.size());
    const int result = pointSearch ? SDK_SearchDevices_v4(m_searchBuffer.data(), size, &count, kSearchFlags,
                                                          kSearchTimeoutMs, startIp.c_str(), endIp.c_str())
                                   : SDK_SearchDevices_v1_v3_MultiEth(m_searchBuffer.data(), size, &count,
                                                                      kSearchFlags, kSearchTimeoutMs);
    // The reported count is trusted only up to what the buffer holds.
    const int entries = result != 0 && count > 0 ? std::min(count, SDK_MAX_SEARCH_ENTRIES) : 0;
    m_searchEntryCount = entries;
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* entry =
            m_searchBuffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE;
        InsertDevice(m_mapDevices, DeviceRecord::FromSearchEntry(entry));
    }
    FilterByCustomer(m_mapDevices, customerId);
    NotifySearchFinished();
    platform::PostMessage(this, kMsgSearchWorkerDone, 0, 0);
    m_searchWorkerFinished = true;
}

void CKestrelDlg::NotifySearchFinished()
{
    // Handled on the window's thread while the worker waits, so the page shown is rebuilt before
    // the worker goes on.
    platform::SendMessage(this, kMsgSearchFinished, 0, 0);
}

platform::LRESULT CKestrelDlg::OnSearchWorkerMessage(unsigned message, platform::WPARAM)
{
    switch (message) {
    case kMsgSearchWorkerBegin:
        m_countLabel->setText(QStringLiteral("0"));
        m_searchButton->setFaceMode(3);
        m_searchButton->update();
        m_searchButton->setEnabled(false);
        return 1;
    case kMsgSearchFinished:
        m_deviceCount = static_cast<int>(m_mapDevices.size());
        m_countLabel->setText(QString::number(m_deviceCount));
        if (m_currentPageId == kPageOperate) {
            platform::SendMessage(m_operate, WM_USER_SEARCH_END, 0, 0);
            platform::PostMessage(m_devInfo, WM_USER_SEARCH_END, 0, 0);
        } else {
            platform::SendMessage(m_devInfo, WM_USER_SEARCH_END, 0, 0);
            platform::PostMessage(m_operate, WM_USER_SEARCH_END, 0, 0);
        }
        return 1;
    case kMsgSearchWorkerDone:
        m_searchButton->setFaceMode(0);
        m_searchButton->update();
        m_searchButton->setEnabled(true);
        JoinSearchWorker();
        m_searching = 0;
        if (m_searchRequestPending) {
            m_searchRequestPending = false;
            OnStartSearch();
        }
        return 1;
    default:
        return 0;
    }
}

void CKestrelDlg::JoinSearchWorker()
{
    if (!m_searchThread.joinable())
        return;
    // The worker may be waiting for this thread to handle its end notification.
    while (!m_searchWorkerFinished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_searchThread.joinable())
        m_searchThread.join();
}

bool CKestrelDlg::WaitForSearchEnd(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_searching) {
        if (timeoutMs >= 0 && clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
