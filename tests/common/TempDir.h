#pragma once
#include <filesystem>
#include <string>

namespace kavo::test {

// A folder that exists for the lifetime of the object, under the private TMPDIR.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string &name) const { return m_path / name; }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path write(const std::string &relative, const std::string &content) const;
    static std::string read(const std::filesystem::path &file);

private:
    std::filesystem::path m_path;
};

} // namespace kavo::test
