#pragma once

// What each ZYDeviceIoControl command carries and in which direction.
class ZYCommandTable final
{
public:
    enum Direction
    {
        kRead,            // the device fills the output object
        kWrite,           // the input object goes to the device
        kWriteFromOutput, // the object in the output position goes to the device
    };

    struct Entry
    {
        unsigned int command;
        int objectType;
        Direction direction;
    };

    // Null for a command this library does not know.
    static const Entry* Find(unsigned int command);
};
