#pragma once

#include "ZyDeviceState.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel::devsim {

enum class DeviceClass
{
    Camera = 0,
    Recorder = 1,
};

struct DeviceUser
{
    std::string name;
    std::string password;
    int group = 0; // 0 administrators, 1 users
};

// How a device misbehaves when asked.
struct DeviceFaults
{
    bool silent = false;     // never answers: no search answer, a session that never replies
    int slowMs = 0;          // every answer is delayed this long
    int refuseLogin = 0;     // every login is refused with this status
    bool garbage = false;    // answers are random bytes
    bool duplicate = false;  // every search answer is sent twice
    int upgradeStallAt = -1; // installation stops at this percentage
    int upgradeFailAt = -1;  // installation fails at this percentage
    bool exportFail = false; // every configuration export is refused
    bool modelStuck = false; // a model write is acknowledged but the old model stays
    // Every factory-defaults request is refused.
    bool defaultsFail = false;
    // The answers to session requests of this message type (0 = none) go out lateMs late; the
    // request itself takes effect at once.
    int lateType = 0;
    int lateMs = 0;
};

// Everything one simulated device knows. Owners of new message families add their own
// members here; fleet-file keys that no member reads stay in `extra`.
struct DeviceState
{
    // Identity and network.
    DeviceClass deviceClass = DeviceClass::Camera;
    std::string mac;
    std::string ip;
    std::string netmask = "255.0.0.0";
    std::string gateway = "127.0.0.1";
    std::string dns1 = "127.0.0.1";
    std::string dns2;
    int dhcp = 2; // 1 on, 2 off

    // Ports.
    int tcpPort = 9600;
    int httpPort = 80;
    int onvifPort = 8080;
    int rtspPort = 554;

    // Description.
    std::string type = "IPC";
    std::string model;
    std::string cloudId;
    std::string version = "V1.0.0";
    std::string releaseTime = "2026-01-01";
    std::string deviceTime; // empty: the simulator's clock
    std::string startTime;  // empty: when the simulator started
    std::string customerCode = "C0000";
    int flags = 0; // bit 0 model may change, bit 3 network change needs the password packet

    std::vector<DeviceUser> users;
    int lockAfter = 0; // wrong passwords in a row that lock a user; 0 = never
    int upgradeMs = 1500;
    DeviceFaults faults;

    // Configuration blocks by number, kept whole.
    std::map<int, std::vector<std::uint8_t>> blocks;

    // What happened to the device, for tests to read.
    int rebootCount = 0;
    int defaultsCount = 0;
    int exportCount = 0;
    int importCount = 0;
    int upgradeCount = 0;
    int loginCount = 0;
    // Every login offered, refused ones too, counted by the password it brought.
    std::map<std::string, int> loginsWithPassword;
    std::string importedConfig;
    std::uint64_t firmwareSize = 0;
    std::map<std::string, int> failedLogins;

    std::map<std::string, std::string> extra;

    ZyDeviceState zy; // configuration objects, live video and bandwidth of the ZY libraries

    const DeviceUser* findUser(const std::string& name) const;
    DeviceUser* findUser(const std::string& name);
    // The block with the given number as the device reports it (ports and model filled in).
    std::vector<std::uint8_t> block(int number) const;
    // Stores a block; false for an unknown number or a wrong size.
    bool storeBlock(int number, const std::vector<std::uint8_t>& data);
    // The version text of a version query ("... Build:..."), or the fleet's `version_query`.
    std::string versionQueryText() const;
};

} // namespace kestrel::devsim
