// libkvmapi32.so: Simple MAPI over the desktop's mail composer. There is no
// message store and no address book here: a session stands for "a composer
// can be reached" (the desktop portal's Email interface, or xdg-email), every
// message is shown in the composer for the user to send, and a recipient is
// any text that holds an address.
#include "platform/mapi/MailDraft.h"
#include "platform/mapi/PortalMail.h"
#include "platform/mapi/SimpleMapi.h"
#include "platform/mapi/XdgEmail.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#define KVMAPI_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kavo::mapi;

namespace {

std::mutex g_mutex;
std::set<LHANDLE> g_sessions;
LHANDLE g_nextSession = 1;

bool ComposerReachable() { return PortalPresent() || XdgEmailPresent(); }

bool KnownSession(LHANDLE session)
{
    std::lock_guard lock(g_mutex);
    return g_sessions.count(session) != 0;
}

std::string Text(const char *text) { return text ? text : ""; }

// The address in a recipient's text: "SMTP:" dropped, square brackets (a
// literal address) taken off. Empty when it holds none.
std::string AddressIn(std::string text)
{
    if (text.size() >= 5 && strncasecmp(text.c_str(), "SMTP:", 5) == 0)
        text.erase(0, 5);
    if (const auto open = text.find('['); open != std::string::npos) {
        const auto close = text.find(']', open);
        if (close != std::string::npos)
            text = text.substr(open + 1, close - open - 1);
    }
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.find('@') == std::string::npos ? std::string() : text;
}

MAPI_ULONG AddRecipient(const MapiRecipDesc &recipient, MailDraft *draft)
{
    std::string address = AddressIn(Text(recipient.lpszAddress));
    if (address.empty())
        address = AddressIn(Text(recipient.lpszName));
    if (address.empty())
        return MAPI_E_UNKNOWN_RECIPIENT;
    switch (recipient.ulRecipClass) {
    case MAPI_TO:
        draft->to.push_back(address);
        return SUCCESS_SUCCESS;
    case MAPI_CC:
        draft->cc.push_back(address);
        return SUCCESS_SUCCESS;
    case MAPI_BCC:
        draft->bcc.push_back(address);
        return SUCCESS_SUCCESS;
    default:
        return MAPI_E_BAD_RECIPTYPE;
    }
}

MAPI_ULONG DraftOf(const MapiMessage &message, MailDraft *draft)
{
    draft->subject = Text(message.lpszSubject);
    draft->body = Text(message.lpszNoteText);
    if (message.nRecipCount && !message.lpRecips)
        return MAPI_E_INVALID_MESSAGE;
    for (MAPI_ULONG i = 0; i < message.nRecipCount; ++i)
        if (const MAPI_ULONG rc = AddRecipient(message.lpRecips[i], draft))
            return rc;
    if (message.nFileCount && !message.lpFiles)
        return MAPI_E_INVALID_MESSAGE;
    for (MAPI_ULONG i = 0; i < message.nFileCount; ++i) {
        const char *path = message.lpFiles[i].lpszPathName;
        struct stat st;
        if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        if (access(path, R_OK) != 0)
            return MAPI_E_ATTACHMENT_OPEN_FAILURE;
        draft->attachments.emplace_back(path);
    }
    return SUCCESS_SUCCESS;
}

MAPI_ULONG Compose(const MailDraft &draft)
{
    ComposeResult result = ComposeWithPortal(draft);
    if (result == ComposeResult::Absent)
        result = ComposeWithXdgEmail(draft);
    switch (result) {
    case ComposeResult::Opened:
        return SUCCESS_SUCCESS;
    case ComposeResult::Cancelled:
        return MAPI_USER_ABORT;
    case ComposeResult::Absent:
        return MAPI_E_LOGIN_FAILURE;
    default:
        return MAPI_E_FAILURE;
    }
}

} // namespace

// Any profile and password: the desktop has one mail composer.
KVMAPI_EXPORT MAPI_ULONG MAPILogon(MAPI_UIPARAM, char *, char *, MAPI_FLAGS, MAPI_ULONG, LHANDLE *lplhSession)
{
    if (!lplhSession)
        return MAPI_E_FAILURE;
    *lplhSession = 0;
    if (!ComposerReachable())
        return MAPI_E_LOGIN_FAILURE;
    std::lock_guard lock(g_mutex);
    *lplhSession = g_nextSession++;
    g_sessions.insert(*lplhSession);
    return SUCCESS_SUCCESS;
}

KVMAPI_EXPORT MAPI_ULONG MAPILogoff(LHANDLE lhSession, MAPI_UIPARAM, MAPI_FLAGS, MAPI_ULONG)
{
    std::lock_guard lock(g_mutex);
    return g_sessions.erase(lhSession) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

// The message always opens in the composer (MAPI_DIALOG or not): nothing is
// sent behind the user's back, and the composer is where it is sent from.
KVMAPI_EXPORT MAPI_ULONG MAPISendMail(LHANDLE lhSession, MAPI_UIPARAM, MapiMessage *lpMessage, MAPI_FLAGS,
                                      MAPI_ULONG)
{
    if (!lpMessage)
        return MAPI_E_INVALID_MESSAGE;
    if (lhSession != 0 && !KnownSession(lhSession))
        return MAPI_E_INVALID_SESSION;
    MailDraft draft;
    if (const MAPI_ULONG rc = DraftOf(*lpMessage, &draft))
        return rc;
    return Compose(draft);
}

// A name resolves when it holds an address; the descriptor and its texts are
// one block, freed with MAPIFreeBuffer.
KVMAPI_EXPORT MAPI_ULONG MAPIResolveName(LHANDLE lhSession, MAPI_UIPARAM, char *lpszName, MAPI_FLAGS, MAPI_ULONG,
                                         MapiRecipDesc **lppRecip)
{
    if (!lpszName || !lppRecip)
        return MAPI_E_FAILURE;
    *lppRecip = nullptr;
    if (lhSession != 0 && !KnownSession(lhSession))
        return MAPI_E_INVALID_SESSION;
    const std::string address = AddressIn(lpszName);
    if (address.empty())
        return MAPI_E_UNKNOWN_RECIPIENT;
    const std::string smtp = "SMTP:" + address;
    const size_t size = sizeof(MapiRecipDesc) + address.size() + 1 + smtp.size() + 1;
    auto *block = static_cast<char *>(std::calloc(1, size));
    if (!block)
        return MAPI_E_INSUFFICIENT_MEMORY;
    auto *recipient = reinterpret_cast<MapiRecipDesc *>(block);
    char *name = block + sizeof(MapiRecipDesc);
    char *addressText = name + address.size() + 1;
    std::memcpy(name, address.c_str(), address.size() + 1);
    std::memcpy(addressText, smtp.c_str(), smtp.size() + 1);
    recipient->ulRecipClass = MAPI_TO;
    recipient->lpszName = name;
    recipient->lpszAddress = addressText;
    *lppRecip = recipient;
    return SUCCESS_SUCCESS;
}

KVMAPI_EXPORT MAPI_ULONG MAPIFreeBuffer(void *pv)
{
    std::free(pv);
    return SUCCESS_SUCCESS;
}

// No message store: nothing to find, read or delete.
KVMAPI_EXPORT MAPI_ULONG MAPIFindNext(LHANDLE lhSession, MAPI_UIPARAM, char *, char *, MAPI_FLAGS, MAPI_ULONG, char *)
{
    return KnownSession(lhSession) ? MAPI_E_NO_MESSAGES : MAPI_E_INVALID_SESSION;
}

KVMAPI_EXPORT MAPI_ULONG MAPIReadMail(LHANDLE lhSession, MAPI_UIPARAM, char *, MAPI_FLAGS, MAPI_ULONG,
                                      MapiMessage **lppMessage)
{
    if (lppMessage)
        *lppMessage = nullptr;
    return KnownSession(lhSession) ? MAPI_E_INVALID_MESSAGE : MAPI_E_INVALID_SESSION;
}

KVMAPI_EXPORT MAPI_ULONG MAPIDeleteMail(LHANDLE lhSession, MAPI_UIPARAM, char *, MAPI_FLAGS, MAPI_ULONG)
{
    return KnownSession(lhSession) ? MAPI_E_INVALID_MESSAGE : MAPI_E_INVALID_SESSION;
}

// No address book to choose from.
KVMAPI_EXPORT MAPI_ULONG MAPIAddress(LHANDLE, MAPI_UIPARAM, char *, MAPI_ULONG, char *, MAPI_ULONG, MapiRecipDesc *,
                                     MAPI_FLAGS, MAPI_ULONG, MAPI_ULONG *lpnNewRecips, MapiRecipDesc **lppNewRecips)
{
    if (lpnNewRecips)
        *lpnNewRecips = 0;
    if (lppNewRecips)
        *lppNewRecips = nullptr;
    return MAPI_E_NOT_SUPPORTED;
}
