/*
 * Declares the Simple MAPI structures, codes and entry-point types shared by libkvmapi32.so and
 * the program that loads it. A caller logs on for an LHANDLE and fills a MapiMessage that points
 * at MapiRecipDesc and MapiFileDesc arrays for MAPISendMail. Any block the library returns, such
 * as the descriptor from MAPIResolveName, is freed with MAPIFreeBuffer.
 */
#pragma once
// The Simple MAPI interface of libkvmapi32.so: the nine functions, their
// structures, flags and result codes, as the published interface defines
// them, with the host's pointer size. Plain C, shared by the library and the
// program that loads it.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t MAPI_ULONG;
typedef uint32_t MAPI_FLAGS;
// Pointer-sized; the library hands out sessions counting up from 1, and MAPISendMail and
// MAPIResolveName accept 0 as no session.
typedef uintptr_t LHANDLE;
typedef uintptr_t MAPI_UIPARAM;

typedef struct MapiRecipDesc {
    MAPI_ULONG ulReserved;
    // The library reads lpszAddress first, then lpszName, dropping "SMTP:" and square brackets;
    // text without an '@' is MAPI_E_UNKNOWN_RECIPIENT.
    MAPI_ULONG ulRecipClass;  // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
    char *lpszName;
    char *lpszAddress;
    MAPI_ULONG ulEIDSize;
    void *lpEntryID;
} MapiRecipDesc;

typedef struct MapiFileDesc {
    MAPI_ULONG ulReserved;
    MAPI_FLAGS flFlags;
    MAPI_ULONG nPosition;  // 0xFFFFFFFF: not placed in the text
    // Must name a readable regular file at send time, else MAPISendMail returns
    // MAPI_E_ATTACHMENT_NOT_FOUND or MAPI_E_ATTACHMENT_OPEN_FAILURE.
    char *lpszPathName;
    char *lpszFileName;    // null: the name of lpszPathName
    void *lpFileType;
} MapiFileDesc;

typedef struct MapiMessage {
    MAPI_ULONG ulReserved;
    char *lpszSubject;
    char *lpszNoteText;
    char *lpszMessageType;
    char *lpszDateReceived;
    char *lpszConversationID;
    MAPI_FLAGS flFlags;
    MapiRecipDesc *lpOriginator;
    // A non-zero count with a null array is MAPI_E_INVALID_MESSAGE; so is a non-zero nFileCount
    // without lpFiles.
    MAPI_ULONG nRecipCount;
    MapiRecipDesc *lpRecips;
    MAPI_ULONG nFileCount;
    MapiFileDesc *lpFiles;
} MapiMessage;

enum {
    SUCCESS_SUCCESS = 0,
    MAPI_USER_ABORT = 1,
    MAPI_E_FAILURE = 2,
    MAPI_E_LOGIN_FAILURE = 3,
    MAPI_E_INSUFFICIENT_MEMORY = 5,
    MAPI_E_TOO_MANY_FILES = 9,
    MAPI_E_TOO_MANY_RECIPIENTS = 10,
    MAPI_E_ATTACHMENT_NOT_FOUND = 11,
    MAPI_E_ATTACHMENT_OPEN_FAILURE = 12,
    MAPI_E_UNKNOWN_RECIPIENT = 14,
    MAPI_E_BAD_RECIPTYPE = 15,
    MAPI_E_NO_MESSAGES = 16,
    MAPI_E_INVALID_MESSAGE = 17,
    MAPI_E_INVALID_SESSION = 19,
    MAPI_E_AMBIGUOUS_RECIPIENT = 21,
    MAPI_E_NOT_SUPPORTED = 26,
};

enum {
    MAPI_ORIG = 0,
    MAPI_TO = 1,
    MAPI_CC = 2,
    MAPI_BCC = 3,
};

enum {
    MAPI_LOGON_UI = 0x1,
    MAPI_NEW_SESSION = 0x2,
    MAPI_DIALOG = 0x8,
    // Shares 0x2 with MAPI_NEW_SESSION: one is a logon flag, the other a flag of a message's
    // flFlags, so the two do not meet in one field.
    MAPI_RECEIPT_REQUESTED = 0x2,  // MapiMessage.flFlags
};

// These are function types, not pointers: a loader declares MAPILogon_t *logon and assigns it the
// looked-up symbol.
typedef MAPI_ULONG MAPILogon_t(MAPI_UIPARAM ulUIParam, char *lpszProfileName, char *lpszPassword, MAPI_FLAGS flFlags,
                               MAPI_ULONG ulReserved, LHANDLE *lplhSession);
typedef MAPI_ULONG MAPILogoff_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, MAPI_FLAGS flFlags, MAPI_ULONG ulReserved);
typedef MAPI_ULONG MAPISendMail_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, MapiMessage *lpMessage,
                                  MAPI_FLAGS flFlags, MAPI_ULONG ulReserved);
typedef MAPI_ULONG MAPIResolveName_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, char *lpszName, MAPI_FLAGS flFlags,
                                     MAPI_ULONG ulReserved, MapiRecipDesc **lppRecip);
typedef MAPI_ULONG MAPIFreeBuffer_t(void *pv);
typedef MAPI_ULONG MAPIFindNext_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, char *lpszMessageType,
                                  char *lpszSeedMessageID, MAPI_FLAGS flFlags, MAPI_ULONG ulReserved,
                                  char *lpszMessageID);
typedef MAPI_ULONG MAPIReadMail_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, char *lpszMessageID, MAPI_FLAGS flFlags,
                                  MAPI_ULONG ulReserved, MapiMessage **lppMessage);
typedef MAPI_ULONG MAPIDeleteMail_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, char *lpszMessageID,
                                    MAPI_FLAGS flFlags, MAPI_ULONG ulReserved);
typedef MAPI_ULONG MAPIAddress_t(LHANDLE lhSession, MAPI_UIPARAM ulUIParam, char *lpszCaption, MAPI_ULONG nEditFields,
                                 char *lpszLabels, MAPI_ULONG nRecips, MapiRecipDesc *lpRecips, MAPI_FLAGS flFlags,
                                 MAPI_ULONG ulReserved, MAPI_ULONG *lpnNewRecips, MapiRecipDesc **lppNewRecips);

#ifdef __cplusplus
}
#endif
