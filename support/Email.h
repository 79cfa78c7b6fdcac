#pragma once
// TEmail: hands a message with file attachments to the user's mail program
// through the Simple MAPI library (libkvmapi32.so), loaded once per process.
#include "framework/Component.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

// "GetProcAddress of MAPI DLL function(s) fails": the library lacks a function.
class EMAPIdllerror : public std::runtime_error {
public:
    EMAPIdllerror();
};

// "MAPI services are not available on this system".
class EMAPIunavailable : public std::runtime_error {
public:
    EMAPIunavailable();
};

// Loads the library and looks up its nine functions (raises EMAPIdllerror when
// one is missing). Mail counts as available when the library loaded and can
// log on, that is when the desktop has a mail composer to hand messages to.
void InitializeEmailUnit();
// Lets the library go; MAPIavail is False afterwards.
void FinalizeEmailUnit();

class TEmail : public TComponent {
public:
    explicit TEmail(TComponent *owner = nullptr);
    ~TEmail() override;

    bool Acknowledge = false;  // ask for a read receipt
    QStringList Attachment;    // full paths of the files to attach
    QStringList CC;
    QStringList Bcc;
    const char *NoteText = nullptr;  // not owned; when set, the body instead of Text
    QStringList Recipient;
    QString Subject;
    QString Text;
    bool UseDefProfile = false;
    QString Password;
    QString Profile;

    static bool MAPIavail();

    virtual void CheckMAPI() const;
    uint32_t Logon();
    uint32_t Logoff();
    // 0 when the message was handed over; otherwise a Simple MAPI result.
    uint32_t SendMail();

private:
    uintptr_t m_session = 0;
};
