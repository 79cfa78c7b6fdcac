/*
 * Splits a blank-separated pattern string into entries and tests member names against them. A
 * quoted entry must equal the whole name byte for byte; any other entry goes through
 * wildcardMatch, with the recurse flag from construction deciding whether wildcards may cross '/'.
 * matches takes a name as soon as any entry accepts it.
 */
#include "zipcore/unzip/MemberPattern.h"

namespace kavo::unzip {

namespace {

// Folds only ASCII A-Z, so any other byte, including each byte of a UTF-8 letter, must match
// exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

MemberPattern::MemberPattern(const char *pattern, bool recurse) : m_recurse(recurse)
{
    // A null pattern leaves no entries: empty() is then true and matches refuses every name.
    if (!pattern)
        return;
    const std::string_view s(pattern);
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        if (s[i] == '"') {
            const size_t close = s.find('"', i + 1);
            // An unclosed quote takes the rest of the string as the name, and i = end + 1 then
            // ends the loop. An empty pair of quotes adds no entry.
            const size_t end = close == std::string_view::npos ? s.size() : close;
            if (end > i + 1)
                m_entries.push_back({std::string(s.substr(i + 1, end - i - 1)), true});
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < s.size() && s[end] != ' ' && s[end] != '\t')
            ++end;
        std::string text(s.substr(i, end - i));
        // The matcher treats '.' literally, so without this rewrite "*.*" would refuse names that
        // have no dot.
        if (text == "*.*")
            text = "*";
        m_entries.push_back({std::move(text), false});
        i = end;
    }
}

bool MemberPattern::matches(std::string_view name) const
{
    for (const Entry &e : m_entries) {
        if (e.exact ? name == e.text : wildcardMatch(e.text, name, m_recurse))
            return true;
    }
    return false;
}

// On a mismatch the last '*' takes one more name byte and matching resumes after it. Without
// crossSlash that byte may not be '/': "*.txt" against "d/x.txt" lets '*' take 'd', then fails at
// the '/'.
bool wildcardMatch(std::string_view pattern, std::string_view name, bool crossSlash)
{
    // Iterative matching with one backtrack point: linear in practice, no recursion.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' ? (crossSlash || name[n] != '/')
                                                             : lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos && (crossSlash || name[starN] != '/')) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" accepts "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace kavo::unzip
