/*
 * Creates a uniquely named folder under TMPDIR (or /tmp) on construction and removes it, with its
 * contents, on destruction. Before removal it gives owner permissions back to the folders it can
 * reach. write and read move whole files as raw bytes.
 */
#include "tests/common/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kavo::test {

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp fills in the six X's in place, so pattern holds the
    // created path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/t-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // Errors go to ec so the destructor never throws; the walk stops at the first one.
    std::error_code ec;
    // Tests take permissions away to provoke errors; give them back so removal works.
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinked folders are skipped so chmod never reaches a target outside the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            chmod(it->path().c_str(), 0700);
    }
    chmod(m_path.c_str(), 0700);
    fs::remove_all(m_path, ec);
}

fs::path TempDir::write(const std::string &relative, const std::string &content) const
{
    const fs::path file = m_path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    // Checked after writing, so a failure to open or to write surfaces here.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::string TempDir::read(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace kavo::test
