#pragma once
// One message for the user's mail composer, as the library hands it on.
#include <string>
#include <vector>

namespace kavo::mapi {

struct MailDraft {
    std::vector<std::string> to, cc, bcc;  // addresses, each as the user may read it
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;  // paths of existing files
};

// What became of a draft handed to a composer.
enum class ComposeResult {
    Opened,     // the composer shows the draft
    Cancelled,  // the user declined
    Failed,     // the service answered but could not open a composer
    Absent,     // this way of composing does not exist here
};

} // namespace kavo::mapi
