/*
 * Loads a Simple MAPI library once per process into a global table of function pointers, then lets
 * TEmail log on, resolve recipients and hand one message with attachments to that library.
 * InitializeEmailUnit must run first: until it sets the available flag, CheckMAPI throws
 * EMAPIunavailable from every TEmail call, and FinalizeEmailUnit resets the whole table. TEmail
 * keeps one session handle. SendMail reuses a session that is already open, or opens its own and
 * closes it again on each exit after logon. Names, addresses and paths become UTF-8 buffers held
 * by local owners until the send call returns.
 */
#include "support/Email.h"

#include "platform/core/PathUtil.h"
#include "platform/core/ProgramLibrary.h"
#include "platform/mapi/SimpleMapi.h"
#include "support/RegFile.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Registry key under the current user whose DefaultProfile value Logon reads when UseDefProfile is
// set.
const QString kProfilesKey = QStringLiteral("Software\\Microsoft\\Windows Messaging Subsystem\\Profiles");
// SendMail checks these caps before logging on, so lists that are too long return a too-many
// result without calling the library.
constexpr int kMaxRecipients = 100000;
constexpr int kMaxFiles = 100000;

// A non-null handle means the library is open; available is set only after a test logon has also
// succeeded.
struct MapiUnit {
    void *handle = nullptr;
    bool available = false;
    MAPIFindNext_t *FindNext = nullptr;
    MAPILogoff_t *Logoff = nullptr;
    MAPILogon_t *Logon = nullptr;
    MAPISendMail_t *SendMail = nullptr;
    MAPIReadMail_t *ReadMail = nullptr;
    MAPIDeleteMail_t *DeleteMail = nullptr;
    MAPIResolveName_t *ResolveName = nullptr;
    MAPIFreeBuffer_t *FreeBuffer = nullptr;
    MAPIAddress_t *Address = nullptr;
};
MapiUnit g_mapi;

// Stores dlsym's result in the slot and reports whether the name was found; g_mapi.handle must
// already be open.
template <typename Function>
bool LookUp(const char *name, Function **slot)
{
    *slot = reinterpret_cast<Function *>(dlsym(g_mapi.handle, name));
    return *slot != nullptr;
}

// A C string the library may read (and, for names, keep until clean-up).
struct CText {
    // The bytes are held by value, so get stays valid for as long as this CText lives.
    explicit CText(const QString &text) : bytes(text.toUtf8()) {}
    char *get() { return bytes.data(); }
    QByteArray bytes;
};

// The recipients of one message and the texts they point to.
struct RecipientList {
    // The entries point into texts. Each CText sits behind a unique_ptr, so when the vector grows
    // only the owning pointers move and the char pointers stored in entries stay valid.
    std::vector<MapiRecipDesc> entries;
    std::vector<std::unique_ptr<CText>> texts;

    // Copies the text into a new owned buffer and returns its pointer, which stays valid until
    // this list is destroyed.
    char *keep(const QString &text)
    {
        texts.push_back(std::make_unique<CText>(text));
        return texts.back()->get();
    }
    void add(uint32_t recipClass, const QString &name, const QString *address)
    {
        // Value-initialised, so every field not set below goes to the library as zero.
        MapiRecipDesc entry{};
        entry.ulRecipClass = recipClass;
        entry.lpszName = keep(name);
        entry.lpszAddress = address ? keep(*address) : nullptr;
        entries.push_back(entry);
    }
};

// Resolves every entry of one list with its class and appends what resolves;
// a plain name becomes the resolved display name in the list itself.
void ResolveList(uintptr_t session, QStringList &list, uint32_t recipClass, RecipientList *recipients)
{
    // Each entry is taken by reference because a resolved plain name is written back into the
    // caller's list.
    for (QString &entry : list) {
        if (entry.isEmpty())
            continue;
        CText name(entry);
        MapiRecipDesc *resolved = nullptr;
        // The first attempt is quiet. Only an ambiguous or unknown name is tried a second time
        // with MAPI_DIALOG, so the user can pick or fix it.
        uint32_t rc = g_mapi.ResolveName(session, 0, name.get(), 0, 0, &resolved);
        if (rc == MAPI_E_AMBIGUOUS_RECIPIENT || rc == MAPI_E_UNKNOWN_RECIPIENT)
            rc = g_mapi.ResolveName(session, 0, name.get(), MAPI_DIALOG, 0, &resolved);
        if (rc != SUCCESS_SUCCESS || !resolved)
            continue;  // an unresolved recipient is dropped
        // The name is copied before FreeBuffer releases the record it points into.
        const QString resolvedName = QString::fromUtf8(resolved->lpszName ? resolved->lpszName : "");
        g_mapi.FreeBuffer(resolved);
        // Example: the entry "[box]" resolving to a name without brackets loses its first '[' and
        // first ']', and "box" is sent as both name and address.
        const bool literal = entry.contains('[') && entry.contains(']');
        if (literal && !resolvedName.contains('[') && !resolvedName.contains(']')) {
            QString address = entry;
            address.remove(address.indexOf('['), 1);
            address.remove(address.indexOf(']'), 1);
            recipients->add(recipClass, address, &address);
            continue;
        }
        // Writes the resolved name back into the property, so a later send starts from it.
        entry = resolvedName;
        recipients->add(recipClass, resolvedName, nullptr);
    }
}

} // namespace

EMAPIdllerror::EMAPIdllerror() : std::runtime_error("GetProcAddress of MAPI DLL function(s) fails") {}
EMAPIunavailable::EMAPIunavailable() : std::runtime_error("MAPI services are not available on this system") {}

void InitializeEmailUnit()
{
    // A second call while the library is open does nothing, even when the earlier test logon
    // failed.
    if (g_mapi.handle)
        return;
    g_mapi.handle = kavo::platform::OpenProgramLibrary("libkvmapi32.so", kavo::platform::ProgramFolder());
    if (!g_mapi.handle)
        return;
    // The && chain stops at the first missing name and leaves the later slots null; the whole
    // table is then discarded.
    const bool complete = LookUp("MAPIFindNext", &g_mapi.FindNext) && LookUp("MAPILogoff", &g_mapi.Logoff) &&
                          LookUp("MAPILogon", &g_mapi.Logon) && LookUp("MAPISendMail", &g_mapi.SendMail) &&
                          LookUp("MAPIReadMail", &g_mapi.ReadMail) && LookUp("MAPIDeleteMail", &g_mapi.DeleteMail) &&
                          LookUp("MAPIResolveName", &g_mapi.ResolveName) &&
                          LookUp("MAPIFreeBuffer", &g_mapi.FreeBuffer) && LookUp("MAPIAddress", &g_mapi.Address);
    if (!complete) {
        // The library is closed before the throw, so a later call tries to load it afresh.
        FinalizeEmailUnit();
        throw EMAPIdllerror();
    }
    // The library loads on every desktop; whether it has a composer to hand
    // mail to is its logon's answer.
    LHANDLE session = 0;
    // A test logon with no profile, password or UI; failure closes the library without an
    // exception and leaves MAPIavail false.
    if (g_mapi.Logon(0, nullptr, nullptr, 0, 0, &session) != SUCCESS_SUCCESS) {
        FinalizeEmailUnit();
        return;
    }
    // The test session is closed at once; each TEmail opens its own.
    g_mapi.Logoff(session, 0, 0, 0);
    g_mapi.available = true;
}

void FinalizeEmailUnit()
{
    if (g_mapi.handle)
        dlclose(g_mapi.handle);
    // Clears every slot and the available flag together, so no function pointer outlives dlclose.
    g_mapi = MapiUnit{};
}

TEmail::TEmail(TComponent *owner) : TComponent(owner) {}

TEmail::~TEmail()
{
    // Logoff would throw from CheckMAPI once the unit is finalized, so the destructor calls it
    // only while mail is available.
    if (m_session && g_mapi.available)
        Logoff();
}

bool TEmail::MAPIavail() { return g_mapi.available; }

void TEmail::CheckMAPI() const
{
    if (!g_mapi.available)
        throw EMAPIunavailable();
}

uint32_t TEmail::Logon()
{
    CheckMAPI();
    // An open session is reused as it is, so a changed Profile or Password takes effect only after
    // Logoff.
    if (m_session)
        return SUCCESS_SUCCESS;
    if (UseDefProfile) {
        TRegFile reg;
        reg.SetRootKey(hkCurrentUser);
        if (reg.OpenKey(kProfilesKey, true)) {
            reg.CloseKey();
            reg.SetKey(kProfilesKey);
            try {
                Profile = reg.ReadValue(QStringLiteral("DefaultProfile")).toString();
            } catch (const ERegFileError &) {
                // A missing DefaultProfile value, reported as ERegFileError, empties Profile
                // instead of failing the logon.
                Profile.clear();
            }
        }
    }
    CText profile(Profile), password(Password);
    LHANDLE session = 0;
    // The given profile is tried silently first. If that fails, a second logon with MAPI_LOGON_UI
    // lets the user choose, and its code is what the caller gets.
    if (g_mapi.Logon(0, profile.get(), password.get(), 0, 0, &session) == SUCCESS_SUCCESS) {
        m_session = session;
        return SUCCESS_SUCCESS;
    }
    const uint32_t rc = g_mapi.Logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
    if (rc == SUCCESS_SUCCESS)
        m_session = session;
    return rc;
}

uint32_t TEmail::Logoff()
{
    CheckMAPI();
    if (!m_session)
        return SUCCESS_SUCCESS;
    const uint32_t rc = g_mapi.Logoff(m_session, 0, 0, 0);
    // The handle is dropped even when Logoff fails, so the next Logon opens a new session.
    m_session = 0;
    return rc;
}

// Paths are passed whole: a path cut at some length would name another file.
uint32_t TEmail::SendMail()
{
    CheckMAPI();
    if (Recipient.size() + CC.size() + Bcc.size() > kMaxRecipients)
        return MAPI_E_TOO_MANY_RECIPIENTS;
    if (Attachment.size() > kMaxFiles)
        return MAPI_E_TOO_MANY_FILES;
    // Records whether the caller already had a session, so only a session opened here is closed
    // again.
    const bool hadSession = m_session != 0;
    // Every logon failure is reported as MAPI_E_LOGIN_FAILURE, whatever code Logon returned.
    if (Logon() != SUCCESS_SUCCESS)
        return MAPI_E_LOGIN_FAILURE;
    const auto closeOwnSession = [&] {
        if (!hadSession)
            Logoff();
    };

    MapiMessage message{};
    CText subject(Subject), text(Text);
    message.lpszSubject = subject.get();
    // An empty Text sends a null body. NoteText, when set, replaces either one; it is cast to
    // non-const only because the field is char*.
    message.lpszNoteText = Text.isEmpty() ? nullptr : text.get();
    if (NoteText)
        message.lpszNoteText = const_cast<char *>(NoteText);

    // MAPI_DIALOG stays set only when no recipient resolved, so the user can complete the message;
    // once any recipient resolves, the flags are cleared.
    uint32_t sendFlags = MAPI_DIALOG;
    RecipientList recipients;
    // The entries go in the order To, CC, Bcc; names that do not resolve are dropped without
    // notice.
    ResolveList(m_session, Recipient, MAPI_TO, &recipients);
    ResolveList(m_session, CC, MAPI_CC, &recipients);
    ResolveList(m_session, Bcc, MAPI_BCC, &recipients);
    message.nRecipCount = static_cast<MAPI_ULONG>(recipients.entries.size());
    if (message.nRecipCount) {
        sendFlags = 0;
        message.lpRecips = recipients.entries.data();
    }

    // Sized in advance and filled by index, so the path pointers stored in files stay in place,
    // while paths owns their bytes.
    std::vector<MapiFileDesc> files(static_cast<size_t>(Attachment.size()));
    std::vector<std::unique_ptr<CText>> paths;
    for (int i = 0; i < Attachment.size(); ++i) {
        // A single missing file stops the whole send before anything is handed over, and closes a
        // session opened here.
        if (!QFileInfo::exists(Attachment[i])) {
            closeOwnSession();
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        }
        paths.push_back(std::make_unique<CText>(Attachment[i]));
        files[i].nPosition = 0xFFFFFFFFu;
        files[i].lpszPathName = paths.back()->get();
    }
    message.nFileCount = static_cast<MAPI_ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    if (Acknowledge)
        message.flFlags |= MAPI_RECEIPT_REQUESTED;

    // Subject, body, recipient texts and path buffers are all locals that stay alive until this
    // call returns.
    const uint32_t rc = g_mapi.SendMail(m_session, 0, &message, sendFlags, 0);
    closeOwnSession();
    return rc;
}
