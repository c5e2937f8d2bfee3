#pragma once

#include "WindowMessages.h"

// The program's own window messages: one name per number and use. The numbers are fixed,
// because every page and owner relies on them; WM_USER + 2 is not used.
constexpr unsigned WM_USER_UPGRADE_PROGRESS = platform::WM_USER + 1;
constexpr unsigned WM_USER_LANGUAGE = platform::WM_USER + 3;
constexpr unsigned WM_USER_COLUMNS = platform::WM_USER + 4;
// The same number has two uses: a request to the main window, a notification to the pages.
constexpr unsigned WM_USER_START_SEARCH = platform::WM_USER + 5;
constexpr unsigned WM_USER_SEARCH_BEGIN = platform::WM_USER + 5;
constexpr unsigned WM_USER_SEARCH_END = platform::WM_USER + 6;
constexpr unsigned WM_USER_MODIFY_PASSWORD = platform::WM_USER + 7;
constexpr unsigned WM_USER_MODIFY_PORT = platform::WM_USER + 8;
constexpr unsigned WM_USER_START_UPGRADE = platform::WM_USER + 9;
constexpr unsigned WM_USER_IMPORT_CONFIG = platform::WM_USER + 10;
constexpr unsigned WM_USER_FACTORY_DEFAULT = platform::WM_USER + 11;
constexpr unsigned WM_USER_REBOOT = platform::WM_USER + 12;
constexpr unsigned WM_USER_DEVICE_LOGGED_OUT = platform::WM_USER + 13;
constexpr unsigned WM_USER_RELAYOUT = platform::WM_USER + 14;
constexpr unsigned WM_USER_HIDE_BACKDROP = platform::WM_USER + 15;
constexpr unsigned WM_USER_SEARCH_PARAM = platform::WM_USER + 16;
constexpr unsigned WM_USER_CAPACITY_ADD_CHANNEL = platform::WM_USER + 17;
constexpr unsigned WM_USER_CAPACITY_MODIFY_CHANNEL = platform::WM_USER + 18;
constexpr unsigned WM_USER_PORTS_CHANGED = platform::WM_USER + 19;
