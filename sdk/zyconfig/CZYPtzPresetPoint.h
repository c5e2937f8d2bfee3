#pragma once

#include "CZYString.h"
#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <cstdint>
#include <string>

// One PTZ preset: its number, name, the speed to move there, how long a tour stays and the
// tour it belongs to (0: none).
class CZYPtzPresetPoint final
{
public:
    std::uint8_t preset_num() const { return m_byPresetNum; }
    void set_preset_num(std::uint8_t number) { m_byPresetNum = number; }
    int speed() const { return m_nSpeed; }
    void set_speed(int speed) { m_nSpeed = speed; }
    int dwell_time() const { return m_nDwellTime; }
    void set_dwell_time(int seconds) { m_nDwellTime = seconds; }
    int tour_index() const { return m_nTourIndex; }
    void set_tour_index(int tour) { m_nTourIndex = tour; }
    const std::string& preset_name() const { return m_strName; }
    // A name longer than the device holds is cut.
    void set_preset_name(const CZYString& name);

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

private:
    std::uint8_t m_byPresetNum = 0;
    int m_nSpeed = 0;
    int m_nDwellTime = 0;
    int m_nTourIndex = 0;
    std::string m_strName;
};
