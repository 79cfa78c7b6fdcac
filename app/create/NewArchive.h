#pragma once
// Where a run writes a new archive so that nothing the user had is lost.
//
// On a fixed disk the archive is written beside the target under a name of
// its own and put in the target's place (one rename) only when the run has
// succeeded: an existing file stays byte for byte until then, and a failed,
// cancelled or crashed run leaves at most the work file, never a half
// archive under the user's name. The engine also never sees the old file,
// so overwriting always makes a fresh archive.
//
// A set of removable disks must carry the target's own name on every disk,
// so there the existing file is moved aside under a name of its own first
// and put back when the run fails (unless the run erased the disk, as asked).
#include <QString>

class TNewArchive {
public:
    // target: the path the user chose; inPlace: the engine writes the
    // target's name itself (a set of removable disks).
    TNewArchive(const QString &target, bool inPlace);
    ~TNewArchive();  // a run that was not committed is undone
    TNewArchive(const TNewArchive &) = delete;
    TNewArchive &operator=(const TNewArchive &) = delete;

    // False when the old file could not be moved aside; Error() says why.
    bool Prepare();
    // The path the engine is to write.
    QString WorkPath() const { return m_work; }
    // After a successful run: the new archive takes the target's place.
    bool Commit();
    // After a failed run: what the run wrote goes, what was there comes back.
    void Discard();
    QString Error() const { return m_error; }
    // Whether an existing file was moved aside for the run.
    bool ReplacesFile() const { return !m_setAside.isEmpty(); }

private:
    QString m_target;  // links resolved: the file that is replaced
    QString m_work;
    QString m_setAside;
    bool m_inPlace;
    bool m_done = false;
    QString m_error;
};
