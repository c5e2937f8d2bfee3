#pragma once

#include "DeviceState.h"

#include <QTemporaryDir>
#include <string>
#include <sys/types.h>
#include <vector>

// A simulated fleet played by the devsim program in a child process, so that its sockets and its
// descriptor limit are not this process's: a test that counts or limits this process's
// descriptors then sees the program's alone.
class ChildFleet final
{
public:
    ChildFleet() = default;
    ~ChildFleet();
    ChildFleet(const ChildFleet&) = delete;
    ChildFleet& operator=(const ChildFleet&) = delete;

    // Starts devsim on the devices and waits until every one of them answers; false with a reason
    // otherwise. The child takes this process's descriptor limits as they are now.
    bool Start(const std::vector<kestrel::devsim::DeviceState>& devices, std::string& error);
    void Stop();

private:
    QTemporaryDir m_folder;
    pid_t m_child = 0;
};
