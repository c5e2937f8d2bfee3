#pragma once

// Sets a busy flag for its lifetime and restores the flag's earlier value on every way out.
class BusyScope final
{
public:
    explicit BusyScope(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~BusyScope() { m_flag = m_before; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
    bool m_before;
};
