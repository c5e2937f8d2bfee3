#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The file a fuzz target hands its input to a reader of files through: <prefix>-<pid><suffix>
// in memory-backed /dev/shm (in /tmp where there is none), so that reading and writing it, and
// the flush before a rename, cost no disk. The file exists only while one input is checked.
// A run that is stopped in the middle of an input cannot remove it; the next run removes what
// runs that have ended left behind.
class ScratchFile final
{
public:
    ScratchFile(std::string_view prefix, std::string_view suffix);

    const std::string& path() const { return m_path; }

    // The file holds the input while this lives.
    class Input final
    {
    public:
        explicit Input(const ScratchFile& file) : m_file(file) {}
        ~Input();
        Input(const Input&) = delete;
        Input& operator=(const Input&) = delete;

    private:
        const ScratchFile& m_file;
    };
    [[nodiscard]] Input hold(const std::uint8_t* data, std::size_t size) const;

private:
    void removeLeftovers() const;

    std::string m_folder;
    std::string m_prefix;
    std::string m_path;
};
