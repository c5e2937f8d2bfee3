#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The TCP connections opened from this network namespace so far: "ActiveOpens" of the "Tcp:" lines
// in /proc/net/snmp. It counts every connect that sent a handshake, whatever became of it, so the
// difference across a stretch of time is the number of connection attempts made in it. The count
// is per namespace, and a test that opens sockets has a namespace of its own (scripts/netns-run).
// -1 when it cannot be read.
inline long TcpActiveOpens()
{
    std::ifstream snmp("/proc/net/snmp");
    std::string names;
    std::string line;
    while (std::getline(snmp, line)) {
        if (!line.starts_with("Tcp:"))
            continue;
        if (names.empty()) {
            names = line;
            continue;
        }
        std::istringstream nameFields(names);
        std::istringstream valueFields(line);
        std::string name;
        std::string value;
        while (nameFields >> name && valueFields >> value) {
            if (name == "ActiveOpens")
                return std::stol(value);
        }
        return -1;
    }
    return -1;
}
