#pragma once
// The desktop portal's Email interface on the session bus
// (org.freedesktop.portal.Email.ComposeEmail), attachments passed as file
// descriptors.
#include "platform/mapi/MailDraft.h"

namespace kavo::mapi {

// True when a desktop portal runs on the session bus or can be started there.
bool PortalPresent();

// Hands the draft to the portal and waits for its answer (bounded).
ComposeResult ComposeWithPortal(const MailDraft &draft);

} // namespace kavo::mapi
