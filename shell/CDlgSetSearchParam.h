#pragma once

#include "CDlgPage.h"

#include <list>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Settings page: the periodic LAN search and its period, chosen from the periods of Config.ini.
class CDlgSetSearchParam final : public CDlgPage
{
public:
    explicit CDlgSetSearchParam(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void SetPeriods(const std::list<int>& periods) { m_periods = periods; }
    void SetPeriodic(int periodic) { m_periodic = periodic; }
    void SetMinutes(int minutes) { m_minutes = minutes; }
    int Periodic() const { return m_periodic; }
    int Minutes() const { return m_minutes; }
    // Reads the box and the selected period into the page's values.
    void ReadPage();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateLanguage();
    void UpdatePeriodEnabled();

    QCheckBox* m_autoSearchCheck;
    QLabel* m_periodLabel;
    QComboBox* m_periodCombo;
    QLabel* m_minuteLabel;
    QLineEdit* m_minuteEdit;
    int m_periodic = 1;
    int m_minutes = 50;
    std::list<int> m_periods;
};
