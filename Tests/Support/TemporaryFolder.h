#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test
{

/// An empty folder that no other test uses. It is removed with all that it holds.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = std::filesystem::temp_directory_path() / "brumelo-XXXXXX";
        m_path = mkdtemp(pattern.data());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }

    const std::filesystem::path& GetPath() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// A temporary folder that is the working directory while it lives.
class WorkingFolder : public TemporaryFolder
{
public:
    WorkingFolder() { std::filesystem::current_path(GetPath()); }
    ~WorkingFolder() { std::filesystem::current_path(m_home); }

    /// Copies a file here from the earlier working directory.
    void Fetch(const std::filesystem::path& from, const std::filesystem::path& to) const
    {
        std::filesystem::create_directories((GetPath() / to).parent_path());
        std::filesystem::copy_file(m_home / from, GetPath() / to);
    }

private:
    std::filesystem::path m_home = std::filesystem::current_path();
};

} // namespace test
