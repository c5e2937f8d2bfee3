#pragma once

// A page whose batch jobs can be running. The device list asks the batch page through this
// before it starts a search or a row action, so neither page needs the other's class.
class BusyState
{
public:
    virtual ~BusyState() = default;
    // True while any batch job of the page runs.
    virtual bool IsBusy() const = 0;
};
