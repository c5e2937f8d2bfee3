/*
 * Turns login error numbers into the list's texts and session-library results into login error
 * numbers. Text puts Reason into the translated frame; ErrorOfSessionResult passes refusals to
 * ErrorOfRefusal, which asks the record of refusals for these credentials.
 */
#include "LoginFailure.h"

#include "Language.h"
#include "Scoutlink.h"
#include "Tool.h"
#include "ZYCore.h"

namespace LoginFailure {

QString Reason(int loginError)
{
    QString reason;
    // The texts are indexed by the error number plus one.
    const int index = loginError + 1;
    if (index >= 0 && index <= 13)
        Tool::GetLoginErrorText(reason, index);
    return reason;
}

QString Text(int loginError)
{
    QString text = CLanguage::Text("info.login_fail_s");
    // Only the first "%s" is replaced; a frame without one is returned as it is.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, Reason(loginError));
    return text;
}

int ErrorOfRefusal(const Credentials& credentials)
{
    const int recorded =
        ScoutlinkCredentialsRefused(credentials.ip.c_str(), credentials.user.c_str(), credentials.password.c_str());
    // A record of 0 means nothing was recorded for these credentials.
    return recorded != 0 ? recorded : SDK_LOGIN_WRONG_PASSWORD;
}

int ErrorOfSessionResult(int zyResult, bool opening, const Credentials& credentials)
{
    switch (zyResult) {
    case ZY_OK:
        return 0;
    case ZY_ERR_LOGIN:
        return ErrorOfRefusal(credentials);
    case ZY_ERR_BUSY:
        return SDK_LOGIN_BUSY;
    case ZY_ERR_CONNECT:
        return SDK_LOGIN_CANNOT_CONNECT;
    case ZY_ERR_CONNECTION_LIMIT:
        return SDK_LOGIN_CONNECTION_LIMIT;
    case ZY_ERR_TIMEOUT:
        // A timeout or any result not listed counts as a login error only while a session is being
        // opened.
        return opening ? SDK_LOGIN_TIMEOUT : 0;
    default:
        return opening ? SDK_LOGIN_OTHER : 0;
    }
}

} // namespace LoginFailure
