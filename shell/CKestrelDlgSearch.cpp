// The LAN search of the main window: the request, the worker thread that builds the new device
// map aside, the hand-over of that map to this window's thread, and the end notifications.
#include "CDlgDevInfo.h"
#include "CDlgOperate.h"
#include "CKestrelDlg.h"
#include "CxSkinButton.h"
#include "Scoutlink.h"
#include "UserMessages.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kSearchFlags = 2;

} // namespace

// What a search asks, copied for the worker so that it reads nothing this window changes.
struct CKestrelDlg::SearchRequest
{
    bool pointSearch = false;
    std::string startIp;
    std::string endIp;
    std::string customerId;
    int windowMs = 0;
};

// What a search found, handed to this window's thread.
struct CKestrelDlg::SearchResult
{
    DeviceMap devices;
    int entryCount = 0;
};

void CKestrelDlg::LogoutAll()
{
    for (auto& [mac, record] : m_workspace.Devices()) {
        if (record.loggedIn == 1)
            SDK_Logout(record.loginHandle);
    }
    PendingLogoutList& pending = m_workspace.PendingLogouts();
    while (!pending.empty()) {
        SDK_Logout(pending.front());
        pending.pop_front();
    }
}

void CKestrelDlg::StartSearch()
{
    if (m_searching) {
        m_searchRequestPending = true;
        return;
    }
    // A running batch job holds records of the device map; no search may replace it meanwhile.
    if (m_workspace.BatchBusy())
        return;
    JoinSearchWorker();
    LogoutAll();
    // The pages drop their rows before the records those rows point to are erased.
    platform::SendMessage(m_devInfo, WM_USER_SEARCH_BEGIN, 0, 0);
    platform::SendMessage(m_operate, WM_USER_SEARCH_BEGIN, 0, 0);
    m_workspace.ClearDevices();
    if (m_searchBuffer.empty())
        m_searchBuffer.resize(SDK_SEARCH_BUFFER_SIZE);
    // Set here, not by the worker, so that no second request can slip in before it starts.
    m_searching = 1;
    SearchRequest request{m_workspace.PointSearch(), m_workspace.PointStartIp(), m_workspace.PointEndIp(),
                          Config().CustomerId(), m_timing.windowMs};
    m_searchThread = std::thread(&CKestrelDlg::SearchThreadProc, this, std::move(request));
}

void CKestrelDlg::SearchThreadProc(SearchRequest request)
{
    platform::PostMessage(this, kMsgSearchWorkerBegin, 0, 0);
    std::fill(m_searchBuffer.begin(), m_searchBuffer.end(), std::uint8_t{0});

    int count = 0;
    const int size = static_cast<int>(m_searchBuffer.size());
    const int found = request.pointSearch
                          ? SDK_SearchDevices_v4(m_searchBuffer.data(), size, &count, kSearchFlags, request.windowMs,
                                                 request.startIp.c_str(), request.endIp.c_str())
                          : SDK_SearchDevices_v1_v3_MultiEth(m_searchBuffer.data(), size, &count, kSearchFlags,
                                                             request.windowMs);
    SearchResult result;
    // The reported count is trusted only up to what the buffer holds.
    result.entryCount = found != 0 && count > 0 ? std::min(count, SDK_MAX_SEARCH_ENTRIES) : 0;
    for (int i = 0; i < result.entryCount; ++i) {
        const std::uint8_t* entry = m_searchBuffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE;
        InsertDevice(result.devices, DeviceRecord::FromSearchEntry(entry));
    }
    FilterByCustomer(result.devices, request.customerId);
    NotifySearchFinished(result);
    platform::PostMessage(this, kMsgSearchWorkerDone, 0, 0);
}

void CKestrelDlg::NotifySearchFinished(SearchResult& result)
{
    // Handled on the window's thread while the worker waits, so the page shown is rebuilt before
    // the worker goes on.
    platform::SendMessage(this, kMsgSearchFinished, reinterpret_cast<platform::WPARAM>(&result), 0);
}

platform::LRESULT CKestrelDlg::OnSearchWorkerMessage(unsigned message, platform::WPARAM wParam)
{
    switch (message) {
    case kMsgSearchWorkerBegin:
        m_countLabel->setText(QStringLiteral("0"));
        m_searchButton->setFaceMode(3);
        m_searchButton->update();
        m_searchButton->setEnabled(false);
        return 1;
    case kMsgSearchFinished: {
        auto* result = reinterpret_cast<SearchResult*>(wParam);
        m_workspace.AdoptSearchResult(std::move(result->devices), result->entryCount);
        m_deviceCount = static_cast<int>(m_workspace.Devices().size());
        m_countLabel->setText(QString::number(m_deviceCount));
        if (m_currentPageId == kPageOperate) {
            platform::SendMessage(m_operate, WM_USER_SEARCH_END, 0, 0);
            platform::PostMessage(m_devInfo, WM_USER_SEARCH_END, 0, 0);
        } else {
            platform::SendMessage(m_devInfo, WM_USER_SEARCH_END, 0, 0);
            platform::PostMessage(m_operate, WM_USER_SEARCH_END, 0, 0);
        }
        return 1;
    }
    case kMsgSearchWorkerDone:
        m_searchButton->setFaceMode(0);
        m_searchButton->update();
        m_searchButton->setEnabled(true);
        JoinSearchWorker();
        m_searching = 0;
        if (m_searchEndLoop != nullptr)
            m_searchEndLoop->quit();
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
    // Called when the worker's last message has arrived (it is returning) or after the window
    // has stopped taking messages, so the join never waits on this thread.
    if (m_searchThread.joinable())
        m_searchThread.join();
}

void CKestrelDlg::StopSearchWorker()
{
    if (!m_searchThread.joinable())
        return;
    // No message reaches this window from now on, and a worker waiting for its end notification
    // to be handled is let go; the library ends its search at once.
    platform::DetachMessageTarget(this);
    ScoutlinkCancelSearches(1);
    m_searchThread.join();
    ScoutlinkCancelSearches(0);
    m_searching = 0;
    m_searchRequestPending = false;
}

bool CKestrelDlg::WaitForSearchEnd(int timeoutMs)
{
    if (!m_searching)
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (timeoutMs >= 0)
        deadline.start(timeoutMs);
    m_searchEndLoop = &loop;
    // Each search's end wakes the loop; a queued request may have started the next one.
    while (m_searching && !timedOut)
        loop.exec();
    m_searchEndLoop = nullptr;
    return !m_searching;
}
