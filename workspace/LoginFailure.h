#pragma once

#include <QString>

#include <string>

// Why a login or a connection to a device failed, told in the device list's login error texts by
// every page, dialog and preview alike. The login error numbers are the search library's
// (SDK_LOGIN_...); the results of the session library are mapped onto them here, and a refusal
// names what the process's record of refusals holds for the credentials (a wrong password, no such
// user, a locked user or a blacklisted client).
namespace LoginFailure {

// The credentials a failed call used, to look up what the device said of them.
struct Credentials
{
    std::string ip;
    std::string user;
    std::string password;
};

// "Login failed: <reason>" ("info.login_fail_s"); a number without a reason gives the bare frame.
QString Text(int loginError);
// The reason alone, or an empty text for a number without one.
QString Reason(int loginError);

// The login error number for a session-library result (ZY_ERR_...): a refusal, a busy device, a
// device that cannot be reached, the connection limit. Results that say nothing of reaching the
// device or logging in (the device answered and refused the request, a request that timed out on a
// standing link) give 0, unless opening is set: a session that could not be opened failed to log
// in whatever the cause.
int ErrorOfSessionResult(int zyResult, bool opening, const Credentials& credentials);

// The login error number of a refusal of these credentials: what the record of refusals holds, a
// wrong password when it holds nothing.
int ErrorOfRefusal(const Credentials& credentials);

} // namespace LoginFailure
