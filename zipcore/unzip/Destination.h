#pragma once
// The destination folder of an extraction, with the rules that keep every
// write inside it: names are split into components, absolute names and ".."
// are refused, and folders are walked with O_NOFOLLOW from an open descriptor
// of the destination, so no member (and no link planted in the destination
// beforehand) can lead a write outside.
#include "platform/core/UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kavo::unzip {

// Splits a member name into its components. False for names that must never
// be written: empty, absolute ("/x", "//host/x"), with a ".." component or a
// NUL byte. "." and empty components are dropped.
bool splitMemberPath(std::string_view name, std::vector<std::string_view> &parts);

// Whether a link target, read as text relative to the folder `linkFolder`
// (components from the destination), stays inside the destination. Text
// alone is not enough to make a link: see Destination::checkLinkTarget.
bool linkStaysInside(const std::vector<std::string_view> &linkFolder, std::string_view target);

// A member's path relative to the destination: its parts joined by '/'.
std::string joinParts(const std::vector<std::string_view> &parts, size_t count);

class Destination {
public:
    // Opens (creating it with its parents when missing) the destination. Returns an EngineError.
    int32_t open(const std::string &root);
    // The destination as given, without trailing slashes ("/" stays "/").
    const std::string &root() const { return m_root; }
    // The full path of a relative one, for messages.
    std::string pathOf(std::string_view relative) const;

    // Whether a link in the folder `linkFolder` pointing at `target` stays
    // inside the destination, both as text and as resolved against what is
    // on disk now (links already there included), so that no link it makes
    // resolves outside. Returns kOk or kErrUnsafeName.
    int32_t checkLinkTarget(const std::vector<std::string_view> &linkFolder, std::string_view target) const;

    // A descriptor of the folder made of the first `count` parts, creating the
    // missing folders. Returns an EngineError (kErrUnsafeName when a part is a
    // symbolic link or not a folder).
    int32_t folder(const std::vector<std::string_view> &parts, size_t count, int &fd);

private:
    kavo::platform::UniqueFd m_rootFd;
    std::string m_root;
    std::unordered_map<std::string, kavo::platform::UniqueFd> m_folders; // relative path -> descriptor
};

} // namespace kavo::unzip
