#pragma once

#include "CDlgDevInfo.h"
#include "CKestrelDlg.h"
#include "FleetFile.h"
#include "ProgramFolder.h"
#include "Simulator.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class CMyColorListCtrlEx;

// A main window searching a simulated fleet on loopback, inside the test's own network namespace.
class DeviceListFixture : public ::testing::Test
{
protected:
    // Cameras and recorders with mixed customer codes; the configured id is "C1111C2222".
    static const char* const kFleet;

    void SetUp() override;
    void TearDown() override;

    // A search window long enough for a loopback fleet under a sanitizer and a loaded machine,
    // and far shorter than the program's 3000 ms.
    static constexpr SearchTiming kFastSearch{600, 60000};

    // Starts the fleet and opens the main window, which searches at once; waits for that search.
    void Open(const std::string& fleet = kFleet, SearchTiming timing = kFastSearch);
    // Lets posted requests run, then waits until no search runs.
    void SettleSearch();

    CDlgDevInfo* Panel() const { return m_window->DevInfo(); }
    CMyColorListCtrlEx* List() const;
    int RowOfMac(const std::string& mac) const;
    QString Cell(int row, int column) const;
    // Column texts from the top.
    QStringList ColumnTexts(int column) const;
    void ClickHeader(int column);
    // Restarts the device from a client of its own that logs in as "admin" with password, which
    // ends every other session of the device; returns once this process holds no connection to it
    // any more (the libraries close their end as soon as the device has ended it).
    void RestartFromAnotherClient(const std::string& mac, const char* password);

    ProgramFolder m_folder;
    std::unique_ptr<kestrel::devsim::Simulator> m_simulator;
    std::unique_ptr<CKestrelDlg> m_window;
};
