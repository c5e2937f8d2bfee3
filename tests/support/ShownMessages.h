#pragma once

#include "CDlgTip.h"

#include <QStringList>

// The texts of every message box shown so far through the test seam, oldest first; the record is
// then emptied, so that the next look sees only what came after.
inline QStringList TakeShownMessages()
{
    QStringList texts;
    for (const CDlgTip::ShownMessage& m : CDlgTip::shownMessages())
        texts << m.text;
    CDlgTip::clearShownMessages();
    return texts;
}
