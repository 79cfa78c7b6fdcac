#pragma once
// xdg-email, the desktop's mail command: `xdg-email --attach PATH ...`.
#include "platform/mapi/MailDraft.h"

namespace kavo::mapi {

bool XdgEmailPresent();

// Runs xdg-email with the draft and reads its verdict: its exit status, or,
// when it stays in the foreground with the mail program, success.
ComposeResult ComposeWithXdgEmail(const MailDraft &draft);

} // namespace kavo::mapi
