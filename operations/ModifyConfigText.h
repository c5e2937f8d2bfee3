#pragma once

#include <QString>

// The two text rules of the batch channel name and resolution dialog, apart from its widgets.
class ModifyConfigText final
{
public:
    static constexpr int kMaxNameBytes = 32;

    // The name cut, character by character from its end, until its UTF-8 form holds at most
    // kMaxNameBytes bytes; a name that fits comes back unchanged.
    static QString LimitName(const QString& name);

    struct Size
    {
        int width = 0;
        int height = 0;
    };
    // "1280*720(720p)" -> 1280 x 720: the text before the first "(" split at the first "*", each
    // side read as a leading signed decimal number (no digits: 0). Without "*" both come from the
    // whole cut text, so "720" gives 720 x 720.
    static Size ParseResolution(const QString& text);
};
