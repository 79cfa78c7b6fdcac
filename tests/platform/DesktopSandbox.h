#pragma once
// A desktop of the test's own: no system applications, one recording stand-in
// application for text/plain, and stand-in `xdg-open` / `recorder` programs
// first on PATH.  Nothing real is ever launched.  Must be entered before the
// first GIO call of the process (GIO reads these folders once).
#include <string>
#include <vector>

namespace kavo::test {

struct DesktopSandbox {
    std::string binDir;      // stand-in programs, first on PATH
    std::string recordFile;  // every stand-in appends one line per run here
    std::string appId;       // desktop id of the stand-in application

    // Sets up the sandbox (once per process) and returns it.
    static DesktopSandbox &Enter();

    // Lines recorded so far ("<program>|<cwd>|<arg1>|<arg2>..."), waiting up to
    // `seconds` for at least `count` of them (launches are asynchronous).
    std::vector<std::string> WaitForRecords(size_t count, double seconds = 10) const;
    void ClearRecords() const;
    // Exit status of the stand-in xdg-open.
    void SetXdgOpenStatus(int status) const;
};

} // namespace kavo::test
