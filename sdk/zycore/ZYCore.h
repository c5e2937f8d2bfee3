#pragma once

// The device session library: sessions on a device's TCP port that read and write configuration
// objects, PTZ commands and firmware-upgrade sessions. Every call blocks the calling thread.

#include "CZYObject.h"
#include "CZYUrl.h"
#include "IZYConfig.h"

// A session handle; 0 is never a valid one.
using ZYHANDLE = int;

enum ZYResult
{
    ZY_OK = 0,
    ZY_ERR_INVALID_HANDLE = -1,
    ZY_ERR_INVALID_PARAM = -2, // a null pointer, or an object of the wrong class for the command
    ZY_ERR_INVALID_URL = -3,
    ZY_ERR_CONNECT = -4,     // the device could not be reached
    ZY_ERR_LOGIN = -5,       // the device refused the user name or password
    ZY_ERR_TIMEOUT = -6,     // no answer within the time-out
    ZY_ERR_UNSUPPORTED = -7, // a command this library or the device does not know
    ZY_ERR_MALFORMED = -8,   // an answer that does not decode, or an object of another type
    ZY_ERR_DEVICE = -9,      // the device refused the request
    ZY_ERR_FILE = -10,       // the firmware file cannot be read
    ZY_ERR_STATE = -11,      // an upgrade call out of order
    ZY_ERR_BUSY = -12,       // the device is busy or took the login as a repeated one; try again later
    ZY_ERR_CONNECTION_LIMIT = -13, // nothing was sent: the process keeps its last descriptors
};

// Commands of ZYDeviceIoControl and the object each one carries.
enum ZYCommand : unsigned int
{
    ZY_CMD_GET_DEVICE_INFO = 1,        // CZYDeviceInfo, read
    ZY_CMD_GET_OSD_CFG = 15,           // CZYChnOSDCfg, read
    ZY_CMD_SET_OSD_CFG = 16,           // CZYChnOSDCfg, write
    ZY_CMD_GET_ABILITY = 49,           // CZYAbilityFunctionOption, read
    ZY_CMD_GET_CHANNEL_SETTING = 83,   // CZYChannelSetting, read
    ZY_CMD_SET_CHANNEL_SETTING = 84,   // CZYChannelSetting, write
    ZY_CMD_SEARCH_IPC = 85,            // CZYSearchIPCInfo, read
    ZY_CMD_GET_CHANNELS_STATE = 90,    // CZYChannelsState, read
    ZY_CMD_GET_CODEC_CFG = 103,        // CZYCodeCfg, read
    ZY_CMD_SET_CODEC_CFG = 104,        // CZYCodeCfg, write
    ZY_CMD_GET_PTZ_PRESET_CFG = 125,   // CZYPtzPresetPointCfg, read
    ZY_CMD_GET_PTZ_ADV_CFG = 174,      // CZYPtzAdvCfg, read
    ZY_CMD_GET_PASSWORD_RULE = 180,    // CZYPasswordRule, read
    ZY_CMD_GET_FISHEYE_CHN_SHOW = 185, // CZYFishEyeChnShow, read
    ZY_CMD_SET_PTZ_PRESET = 0xAF0001,  // CZYPtzPresetPointCfg, write, passed in the output position
};

// PTZ command codes of ZYDevicePTZControl.
enum ZYPtzCommand
{
    ZY_PTZ_UP = 0,
    ZY_PTZ_DOWN = 1,
    ZY_PTZ_LEFT = 2,
    ZY_PTZ_RIGHT = 3,
    ZY_PTZ_ZOOM_IN = 4,
    ZY_PTZ_ZOOM_OUT = 5,
    ZY_PTZ_FOCUS_NEAR = 6,
    ZY_PTZ_FOCUS_FAR = 7,
    ZY_PTZ_IRIS_OPEN = 8,
    ZY_PTZ_IRIS_CLOSE = 9,
    ZY_PTZ_GOTO_PRESET = 10,
    ZY_PTZ_UP_LEFT = 32,
    ZY_PTZ_UP_RIGHT = 33,
    ZY_PTZ_DOWN_LEFT = 34,
    ZY_PTZ_DOWN_RIGHT = 35,
};

// States of an upgrade session (ZYUpgradeGetStatus).
enum ZYUpgradeStatus
{
    ZY_UPGRADE_FAILED = 0,
    ZY_UPGRADE_FINISHED = 1,
    ZY_UPGRADE_TRANSFERRING = 2, // the file is being sent; progress 0..50
    ZY_UPGRADE_APPLYING = 3,     // the device writes the firmware; progress 50..100
    ZY_UPGRADE_IDLE = 4,         // opened, not started
};

constexpr int ZY_DEFAULT_TIMEOUT_MS = 5000;

// Opens a session with the device of a zoxa URL, logging in with its user name and password.
// 0 with a non-zero handle; otherwise an error and *session = 0. The two reserved arguments are 0
// and null. Every open logs in again, so a password the device no longer takes is refused however
// recently it worked. Opens of one device, user name and password give the same handle and share
// one TCP connection: each open's login replaces it, it is kept while calls come, closed once it
// has idled a few seconds, and made again by the next call, also after the device ended it. A
// failed open keeps nothing of its URL; a refused login also ends the session that its device,
// user name and password had, whose handle is then no longer valid.
int ZYDeviceOpen(ZYHANDLE* session, const CZYUrl& url, int reserved = 0, void* reserved2 = nullptr);

// Runs one command of ZYCommand. A read passes null and the object to fill (which may carry the
// query: channel, type); a write passes the object and null. The object must be of the class the
// command names. A time-out of 0 or less means ZY_DEFAULT_TIMEOUT_MS. A failed read leaves the
// object as it was.
int ZYDeviceIoControl(ZYHANDLE session, unsigned int command, IZYConfig* input, IZYConfig* output,
                      int timeoutMs = ZY_DEFAULT_TIMEOUT_MS);

// Starts (stop = 0) or stops (stop = 1) a PTZ movement of ZYPtzCommand on a channel; param1 and
// param2 are speeds, or 0 and the preset number for ZY_PTZ_GOTO_PRESET. 0 = accepted.
int ZYDevicePTZControl(ZYHANDLE session, int command, int channel, int param1, int param2, int reserved,
                       int stop);

// Firmware upgrade sessions.
//
// Open connects to the device of the URL (UTF-8) and hands it the upgrade key three times (the
// device checks them). Start sends the file at path on a thread of the session and returns once the
// device accepted the transfer. The observer's callback then hears of every change of progress
// or status, on that thread. Stop ends the transfer (the status becomes failed unless it had
// finished) and keeps the handle readable; Close does the same and releases the handle. Close and
// Stop of 0 or of an unknown handle do nothing.
using ZYUpgradeCallback = int (*)(CZYObject* observer, ZYHANDLE session, int progress, int status);

int ZYUpgradeOpen(ZYHANDLE* session, const char* url, const char* key1, const char* key2, const char* key3);
int ZYUpgradeStart(ZYHANDLE session, const char* firmwarePath);
int ZYUpgradeAttach(ZYHANDLE session, CZYObject* observer, ZYUpgradeCallback callback);
int ZYUpgradeStop(ZYHANDLE session);
int ZYUpgradeClose(ZYHANDLE session);
// 0..100; 0 for an unknown handle.
int ZYUpgradeGetProgress(ZYHANDLE session);
// A ZYUpgradeStatus; ZY_UPGRADE_FAILED for an unknown handle.
int ZYUpgradeGetStatus(ZYHANDLE session);
