#pragma once

#include "DeviceRecord.h"
#include "KestrelConfig.h"

#include <functional>
#include <string>
#include <vector>

class BusyState;
class DeviceLoginService;
class PreviewHost;
class QObject;
class QWidget;

// What the main window's pages share. The main window owns one and hands it to every page it
// creates: the configuration, the device map of the last search with the log-outs waiting for
// the next one, the point-search range, and the pages' links to one another. The pages are
// peers that never include each other; each reaches the others only through these links.
//
// Everything here belongs to the user-interface thread. The search worker builds its map aside
// and the main window swaps it in on that thread (AdoptSearchResult).
class Workspace final
{
public:
    // The message targets and services of the pages, set by the main window once it has created
    // them; null until then (a page alone in a test has none).
    struct Links
    {
        // The main window: takes WM_USER_START_SEARCH.
        QObject* mainWindow = nullptr;
        // The device-list panel: takes WM_USER_PORTS_CHANGED.
        QObject* deviceList = nullptr;
        // The batch-operation page: takes WM_USER_DEVICE_LOGGED_OUT.
        QObject* batchPage = nullptr;
        const BusyState* batchBusy = nullptr;
        DeviceLoginService* deviceLogin = nullptr;
        // The main window: runs the live preview window of a device.
        PreviewHost* preview = nullptr;
        // Opens the per-device settings window of a recorder (its channels); empty while that
        // window does not exist, and then the device list's "channel settings" entry does nothing.
        std::function<void(DeviceRecord& device)> openDeviceSettings;
        // Runs the encoding dialog modally over the device addresses (zoxa URLs, UTF-8); true
        // when it ended with OK, with its success and failure counts. Empty: the codec button
        // does nothing.
        std::function<bool(QWidget* parent, const std::vector<std::string>& deviceUrls, int& successes,
                           int& failures)>
            openCodecSetting;
        // Runs the batch channel name and resolution dialog over the channel addresses; empty
        // while that dialog does not exist.
        std::function<void(QWidget* parent, const std::vector<std::string>& channelUrls)> openBatchChannelConfig;
        // The batch page's upgrade progress callback, for upgrades started from the device list.
        void (*upgradeProgress)(int upgradeHandle, int loginHandle, int total, int done, void* context) = nullptr;
    };

    // programFolder: the folder of the program, ending with "/".
    explicit Workspace(const std::string& programFolder) : m_config(programFolder) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    KestrelConfig& Config() { return m_config; }
    const KestrelConfig& Config() const { return m_config; }

    DeviceMap& Devices() { return m_devices; }
    const DeviceMap& Devices() const { return m_devices; }
    PendingLogoutList& PendingLogouts() { return m_pendingLogouts; }
    // How many entries the last search library call reported (at most the buffer's 1024).
    int SearchEntryCount() const { return m_searchEntryCount; }
    // Replaces the device map with a search's result.
    void AdoptSearchResult(DeviceMap&& devices, int entryCount)
    {
        m_devices = std::move(devices);
        m_searchEntryCount = entryCount;
    }
    // Empties the map as a search starts; the pages have dropped their rows before.
    void ClearDevices()
    {
        m_devices.clear();
        m_searchEntryCount = 0;
    }

    // The hidden point search: a range of addresses asked one by one instead of a broadcast.
    bool PointSearch() const { return m_pointSearch; }
    const std::string& PointStartIp() const { return m_pointStartIp; }
    const std::string& PointEndIp() const { return m_pointEndIp; }
    void SetPointSearch(bool on, const std::string& startIp = {}, const std::string& endIp = {})
    {
        m_pointSearch = on;
        m_pointStartIp = on ? startIp : std::string();
        m_pointEndIp = on ? endIp : std::string();
    }

    Links& PageLinks() { return m_links; }
    const Links& PageLinks() const { return m_links; }
    // True while the batch page reports a running job.
    bool BatchBusy() const;

private:
    KestrelConfig m_config;
    DeviceMap m_devices;
    PendingLogoutList m_pendingLogouts;
    int m_searchEntryCount = 0;
    bool m_pointSearch = false;
    std::string m_pointStartIp;
    std::string m_pointEndIp;
    Links m_links;
};
