#pragma once

// Device search and login library. Every call blocks the calling thread.
// Handles are positive ints; 0 means failure.

#ifdef __cplusplus
extern "C" {
#endif

// Layout of one search entry (little-endian, texts NUL-terminated within their span).
#define SDK_SEARCH_ENTRY_SIZE 532
#define SDK_MAX_SEARCH_ENTRIES 1024
#define SDK_SEARCH_BUFFER_SIZE (SDK_SEARCH_ENTRY_SIZE * SDK_MAX_SEARCH_ENTRIES)

#define SDK_ENTRY_IP 0
#define SDK_ENTRY_TCP_PORT 16
#define SDK_ENTRY_NETMASK 20
#define SDK_ENTRY_GATEWAY 36
#define SDK_ENTRY_MAC 52
#define SDK_ENTRY_TYPE 92
#define SDK_ENTRY_CUSTOMER 124
#define SDK_ENTRY_FLAGS 132
#define SDK_ENTRY_DNS1 136
#define SDK_ENTRY_DNS2 152
#define SDK_ENTRY_MODEL 168
#define SDK_ENTRY_CLOUD_ID 296
#define SDK_ENTRY_VERSION 360
#define SDK_ENTRY_DEVICE_CLASS 392
#define SDK_ENTRY_DEVICE_TIME 396
#define SDK_ENTRY_RELEASE_TIME 428
#define SDK_ENTRY_START_TIME 460
#define SDK_ENTRY_DHCP 492
#define SDK_ENTRY_HTTP_PORT 496
#define SDK_ENTRY_ONVIF_PORT 500
#define SDK_ENTRY_LOCAL_ADDRESS 516

// Configuration blocks of SDK_GetConfig / SDK_SetConfig and their sizes.
#define SDK_BLOCK_MODEL 191
#define SDK_BLOCK_MODEL_SIZE 324
#define SDK_BLOCK_PORTS 81
#define SDK_BLOCK_PORTS_SIZE 772
#define SDK_BLOCK_PORTS_HTTP 68
#define SDK_BLOCK_PORTS_TCP 72
#define SDK_BLOCK_RTSP 155
#define SDK_BLOCK_RTSP_SIZE 260

// User list of SDK_GetUserList: the caller's buffer holds SDK_USER_LIST_SIZE bytes.
#define SDK_USER_LIST_SIZE 783856
#define SDK_USER_TABLE_OFFSET 114796
#define SDK_USER_ENTRY_SIZE 3344
#define SDK_USER_MAX 50
#define SDK_USER_ENTRY_NAME 8
#define SDK_USER_ENTRY_PASSWORD 104
#define SDK_USER_FIELD_SIZE 96

// SDK_QueryDevice kind: the firmware version text ("... Build:...").
#define SDK_QUERY_VERSION 50
// SDK_ModifyUser operation: change the user's password.
#define SDK_USER_CHANGE_PASSWORD 6
// SDK_RestoreDefaults: restore everything but the network addresses.
#define SDK_RESTORE_KEEP_NETWORK 0x80000000u

// Login error numbers set by SDK_Login.
#define SDK_LOGIN_WRONG_PASSWORD 1
#define SDK_LOGIN_NO_SUCH_USER 2
#define SDK_LOGIN_TIMEOUT 3
#define SDK_LOGIN_ALREADY_LOGGED_IN 4
#define SDK_LOGIN_USER_LOCKED 5
#define SDK_LOGIN_BLACKLISTED 6
#define SDK_LOGIN_BUSY 7
#define SDK_LOGIN_CANNOT_CONNECT 9
#define SDK_LOGIN_OTHER 11
// Nothing was sent: the process keeps its last descriptors for its windows and files.
#define SDK_LOGIN_CONNECTION_LIMIT 12

// Upgrade progress: (upgrade handle, login handle, total, done, context).
// total > 0: transfer, done of total bytes sent. total == -1: the device installs, done is 0..100.
// total == 0: done == -1 finished, done == -2 failed.
typedef void (*SDK_UpgradeProgressCallback)(int upgradeHandle, int loginHandle, int total, int done,
                                            void* context);

int SDK_Init(int reserved, void* mainWindow);
void SDK_SetCustomer(const char* customerId);

// Fills up to min(bufferSize / SDK_SEARCH_ENTRY_SIZE, SDK_MAX_SEARCH_ENTRIES) entries after
// waiting timeoutMs; 1 = done (count may be 0), 0 = failed. searchFlags is reserved.
int SDK_SearchDevices_v1_v3_MultiEth(void* buffer, int bufferSize, int* count, int searchFlags,
                                     int timeoutMs);
int SDK_SearchDevices_v4(void* buffer, int bufferSize, int* count, int searchFlags, int timeoutMs,
                         const char* startIp, const char* endIp);

// Extension: ends searches early. With 1, every running SDK_SearchDevices_v1_v3_MultiEth and
// SDK_SearchDevices_v4 returns within about 10 ms with the answers that have arrived so far (1,
// count as found), and every search started while it stays on returns at once with 1 and count 0.
// With 0, searches wait their whole time-out again. Safe to call from any thread, for example by a
// window that closes while its search runs.
void ScoutlinkCancelSearches(int cancel);

// Extension: whether a login handle's connection still stands. 1 while it does; 0 once the device
// has ended it (a reboot, a reset, an address change, or another session that restarted the
// device), once it broke, and for a handle that was logged out, released or never given. A login
// read as ended stays known until SDK_Logout (which then frees it at once without waiting for the
// device) or ScoutlinkLoginRelease.
// Never sends anything; it waits only for a call that runs on the same handle meanwhile. Safe to
// call from any thread.
int ScoutlinkLoginAlive(int loginHandle);

// Extension: forgets a login handle without a log-out, for a login the device has ended or is
// about to end by itself (a factory reset, a finished upgrade restarts it). Closes the handle's
// connection and frees what the library holds for it at once; nothing is sent. 1 when the handle
// was known, 0 otherwise; afterwards the handle is unknown to every call, as after SDK_Logout. Safe
// to call from any thread; it waits only for a call that runs on the same handle meanwhile.
int ScoutlinkLoginRelease(int loginHandle);

// Extension: whether the device at ip refused these credentials, as the process's one record of
// refusals keeps it (sdk/PROTOCOL.md, section 9): the login error number of the refusal
// (SDK_LOGIN_WRONG_PASSWORD, SDK_LOGIN_NO_SUCH_USER, SDK_LOGIN_USER_LOCKED, SDK_LOGIN_BLACKLISTED),
// or 0 while they stand unrefused. A refusal met on any port of the device by any library of the
// process counts: a session, a web query or a live view that offered the same password. Sends
// nothing; safe from any thread.
int ScoutlinkCredentialsRefused(const char* ip, const char* user, const char* password);

int SDK_Login(const char* ip, int tcpPort, const char* user, const char* password, void* output, int* error,
              int reserved1, int reserved2, int reserved3, int reserved4);
int SDK_Logout(int loginHandle);
int SDK_QueryDevice(int loginHandle, int kind, char* buffer, int bufferSize, int* returnedLength,
                    int timeoutMs);

int SDK_ExportConfigFile(int loginHandle, int reserved1, const char* path, int reserved2, int reserved3);
int SDK_ImportConfigFile(int loginHandle, const char* path, int reserved1, int reserved2, int reserved3,
                         int reserved4, int reserved5);

int SDK_GetConfig(int loginHandle, int block, int channel, void* buffer, int bufferSize, int* returnedSize,
                  int reserved1, int reserved2, void* reserved3);
int SDK_SetConfig(int loginHandle, int block, int channel, const void* buffer, int size, int reserved);

// buffer holds SDK_USER_LIST_SIZE bytes.
int SDK_GetUserList(int loginHandle, void* buffer, int timeoutMs);
// Both entries hold SDK_USER_ENTRY_SIZE bytes: the user's entry with the new and the old password.
int SDK_ModifyUser(int loginHandle, int operation, const void* newEntry, const void* oldEntry, int timeoutMs);

int SDK_Reboot(int loginHandle);
int SDK_RestoreDefaults(int loginHandle, unsigned int mask);

int SDK_UpgradeOpen(int loginHandle, const char* firmwarePath, SDK_UpgradeProgressCallback callback,
                    void* context, int reserved);
int SDK_UpgradeStart(int upgradeHandle);
int SDK_UpgradeClose(int upgradeHandle);

#ifdef __cplusplus
}
#endif
