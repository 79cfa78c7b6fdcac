#pragma once
// Which members an extraction takes: a member pattern is a list of
// entries separated by blanks; an entry in double quotes is one member name
// (blanks allowed, matched exactly), any other entry a pattern with the
// MS-DOS wildcards '*' and '?', matched without regard to ASCII case. "*.*"
// matches every name, with or without a dot. Without the recurse flag a
// wildcard does not cross '/', so "*.txt" then takes only top-level members.
#include <string>
#include <string_view>
#include <vector>

namespace kavo::unzip {

class MemberPattern {
public:
    MemberPattern(const char *pattern, bool recurse);
    bool empty() const { return m_entries.empty(); }
    bool matches(std::string_view name) const;

private:
    struct Entry {
        std::string text;
        bool exact;
    };
    std::vector<Entry> m_entries;
    bool m_recurse;
};

bool wildcardMatch(std::string_view pattern, std::string_view name, bool crossSlash);

} // namespace kavo::unzip
