#pragma once

#include <string>

struct DeviceRecord;

// The device login that the device list offers the other pages: the batch jobs and the recorder
// channel set-up log devices in through it and re-text the device's login cell with it.
class DeviceLoginService
{
public:
    virtual ~DeviceLoginService() = default;

    // Logs *record in unless it already is (a login whose connection the device ended counts as
    // none and is released): 1 logged in (the handle is the record's loginHandle), -1 refused
    // (error holds the library's error number), -2 the credentials prompt was cancelled.
    // askFirst: prompt before the first try; user and password: the credentials to use, updated
    // with what the prompt returned. Callable from a worker thread.
    virtual int EnsureDeviceLogin(bool& askFirst, DeviceRecord** record, int& error, std::string& user,
                                  std::string& password) = 0;
    // Shows state (1 logged in, 0 not) in the login cell of the device with this MAC; callable
    // from a worker thread.
    virtual int UpdateLoginState(std::string mac, int state) = 0;
};
