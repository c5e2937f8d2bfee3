#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

// The program's one record of a device found on the LAN. Texts are byte strings as the search
// library gives them; userName and password are UTF-8. A new record is all empty and zero.
struct DeviceRecord
{
    std::string mac;
    std::string ip;
    std::string extraAddress; // local address through which the device was found
    std::string gateway;
    std::string netmask;
    std::string dns1;
    std::string dns2;
    std::uint16_t tcpPort = 0;
    std::uint16_t httpPort = 0;
    std::uint16_t onvifPort = 0; // 0 for devices that are not IP cameras
    std::uint8_t dhcp = 0;       // 1 DHCP, 2 static
    std::uint8_t isIpc = 0;
    int upgradeHandle = 0;
    int upgradeItem = 0;
    int upgradeProgress = 0;
    int upgradeStallTicks = 0;
    std::string type;
    std::string model;
    std::string cloudId;
    std::string devTime;
    std::string version;
    std::string releaseTime;
    std::string startTime;
    std::string customerCode;
    std::string userName;
    std::string password;
    int loginHandle = 0;
    std::uint8_t loggedIn = 0;
    // Why the list's last login of the device failed or ended, as a login error number of the
    // search library (a refusal of the kept password among them); 0 after a success.
    int loginError = 0;
    std::uint8_t statusTextChanged = 0;
    // Bit 0: the model may be changed. Bit 3: a network change uses the version-3 packet.
    std::uint8_t flags = 0;

    // Shown in the model column when the library gives no model.
    static constexpr const char* kNoModel = "-- --";

    // A record from one search entry of the library (SDK_SEARCH_ENTRY_SIZE bytes).
    static DeviceRecord FromSearchEntry(const std::uint8_t* entry);
};

// Found devices by MAC text, in byte-wise order of the MAC; one record per MAC.
using DeviceMap = std::map<std::string, DeviceRecord>;
// Login handles whose release waits for the next search.
using PendingLogoutList = std::list<int>;

// Inserts the record under its MAC unless that MAC is present; false when it was.
bool InsertDevice(DeviceMap& map, const DeviceRecord& record);

// Drops the records of other customers. An id holding "C0000" keeps everyone; otherwise a record
// stays when its code is "C0000" or occurs in the id (an empty code occurs in every id).
void FilterByCustomer(DeviceMap& map, const std::string& customerId);
