#pragma once
// What the wizard knows about the job under way, shared by the pages'
// steps. One value, owned by the window: a new window starts clean.
#include <QString>
#include <QStringList>

// Shell type names and icons by extension, looked up once each.
struct FileTypeEntry {
    QString Ext;
    QString TypeName;
    int IconIndex = -1;
};
constexpr int kFileTypeCacheSize = 100;

struct WizardState {
    QString TempDir;      // the private work folder, ending in '/'
    QString WindowTitle;  // the caption without the archive's name
    bool ZipAssociated = false;

    // The archive being unzipped or updated.
    QString ZipFolder;
    QString ZipFileName;
    bool ZipHasPassword = false;
    bool ZipHasAesMember = false;  // an update then writes AES-256 too
    bool ZipHasNote = false;
    bool ZipHasSetup = false;
    QString SetupFileName;
    int ZipItemCount = 0;
    bool ZipReadable = false;  // the engine read its member list (possibly empty)
    bool PasswordFailed = false;

    // The run on the progress page.
    bool CancelPressed = false;
    bool RunAborted = false;
    bool OverwriteAll = false;
    int ExtractedCount = 0;
    QString ZipCurrentItem;

    // The Create and Update jobs.
    QString NewZipFileName;
    QStringList FilesToAdd;
    int AddCount = 0;
    int ZipFileCount = 0;
    int RemoveCount = 0;
    QString RemoveList;
    QString AddList;
    QString UpdateList;
    QStringList AddPaths;     // the paths of AddList, checked again when the run starts
    // The note of the archive being updated as it was read: unchanged, it
    // is not written again.
    QString LoadedNote;
    bool LoadedNoteAck = false;

    FileTypeEntry FileTypeCache[kFileTypeCacheSize];
    int FileTypeCount = 0;
};
