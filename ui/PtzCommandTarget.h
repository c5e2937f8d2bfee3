#pragma once

// What a PTZ button reports to: a movement of a command code starts (stop = 0) on press and
// stops (stop = 1) on release. Returns true when the device accepted the command.
class PtzCommandTarget
{
public:
    virtual ~PtzCommandTarget() = default;
    virtual bool PtzControl(int command, int stop) = 0;

protected:
    PtzCommandTarget() = default;
    PtzCommandTarget(const PtzCommandTarget&) = default;
    PtzCommandTarget& operator=(const PtzCommandTarget&) = default;
};
