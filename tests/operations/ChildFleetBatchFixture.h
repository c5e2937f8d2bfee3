#pragma once

#include "BatchPageFixture.h"
#include "ChildFleet.h"

#include <string>
#include <vector>

// The batch page on a fleet that devsim plays in a child process (ChildFleet), for upgrades whose
// descriptors are counted and limited: this process then holds only the program's own.
class ChildFleetBatchFixture : public BatchPageFixture
{
protected:
    // count generated devices (every fourth a recorder, the fleet's password) from firstIp up,
    // each installing in installMs.
    static std::vector<kestrel::devsim::DeviceState> Devices(int count, const char* firstIp, int installMs);
    // Opens the main window on the running child fleet, waits for its search and shows the batch
    // page, whose timers keep the program's intervals.
    void OpenOnChildFleet();
    // Starts a child fleet of count generated devices, opens the main window on it and checks every
    // device of the batch tree; their MAC addresses in tree order.
    std::vector<std::string> OpenAndCheckAll(ChildFleet& fleet, int count, const char* firstIp, int installMs);
    // Checks exactly these devices of the batch tree.
    void CheckOnly(const std::vector<std::string>& macs);
    // A firmware image that gives the devices this version.
    std::string WriteFirmware(const char* version);
    // Starts an upgrade of the checked devices on the upgrade panel; the confirmation and the end
    // box are answered.
    void StartUpgrade(const std::string& firmware);
    // Starts one and waits for its end; false when it has not ended within limitMs.
    bool UpgradeChecked(const std::string& firmware, int limitMs);
    // How many of the devices show the status behind their address in the batch tree.
    int ItemsWithStatus(const std::vector<std::string>& macs, const char* statusKey) const;
    // How many of the devices report the version to a search of this test's own.
    static int DevicesAtVersion(const std::vector<std::string>& macs, const std::string& version);

    QTemporaryDir m_files;
};
