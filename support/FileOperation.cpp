// ShellFileOperation: copy, move, delete and rename of files as the desktop
// does them, with confirmations, progress and errors through the framework's
// dialogs as the flags allow.  Paths stay in the file system's own bytes, so
// names that are not valid UTF-8 are handled like any other.
#include "support/FileOperator.h"

#include "framework/Dialogs.h"
#include "platform/core/PathUtil.h"
#include "platform/trash/Trash.h"

#include <QFile>
#include <QObject>
#include <QProgressDialog>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kErrorCancelled = 1223;   // the user said no
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorFailed = 0x402;     // some item failed (reported to the user)
constexpr int kProgressDelayMs = 600;   // quick operations show no progress box

// Reads names that each end in a NUL, up to an empty name: "a\0b\0\0" gives {"a", "b"}, and a null
// list gives none.
std::vector<std::string> parseList(const char *list) {
    std::vector<std::string> names;
    if (!list)
        return names;
    for (const char *p = list; *p; p += std::strlen(p) + 1)
        names.emplace_back(p);
    return names;
}

// "/x/y" gives "y", "/x/" gives "" and "y" gives "y".
std::string baseName(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/x/y" gives "/x", "/y" gives "/" and "y" gives ".".
std::string dirName(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The root is special-cased so that joining gives "/name" and not "//name".
std::string joinPath(const std::string &folder, const std::string &name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Only the last element is checked, so a '*' or '?' in a folder name is taken literally.
bool hasWildcard(const std::string &name) { return baseName(name).find_first_of("*?") != std::string::npos; }

// lstat does not follow links, so a dangling symlink counts as existing and a link to a folder is
// not a real directory.
bool existsNoFollow(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool isRealDirectory(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only the last element is shown, decoded from the file system's bytes for display.
QString display(const std::string &path) { return QFile::decodeName(baseName(path).c_str()); }

struct Item {
    std::string path;
    // runDelete reports an explicit name that is missing, but silently skips a wildcard match that
    // has vanished.
    bool explicitName;  // named in the list rather than matched by a wildcard
};

// Expands wildcards in the last element of each name.  "*.*" matches every
// name, as it does for the users who type it; matching ignores case.
std::vector<Item> expandSources(const std::vector<std::string> &names, bool filesOnly) {
    std::vector<Item> items;
    for (const std::string &name : names) {
        if (name.empty())
            continue;
        // The wildcard test uses the name as given, while the folder to list comes from its
        // normalised absolute form.
        std::string absolute = kavo::platform::NormalAbsolutePath(name);
        if (!hasWildcard(name)) {
            items.push_back({absolute, true});
            continue;
        }
        std::string pattern = baseName(name) == "*.*" ? "*" : baseName(name);
        std::string folder = dirName(absolute);
        std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), closedir);
        // A folder that cannot be opened yields no items for that name and reports no error.
        if (!dir)
            continue;
        std::vector<std::string> matches;
        while (dirent *entry = readdir(dir.get())) {
            std::string entryName = entry->d_name;
            if (entryName == "." || entryName == "..")
                continue;
            if (fnmatch(pattern.c_str(), entryName.c_str(), FNM_CASEFOLD) != 0)
                continue;
            std::string path = joinPath(folder, entryName);
            // FOF_FILESONLY drops real folders found by a wildcard but keeps symlinks to folders
            // and any names given explicitly.
            if (filesOnly && isRealDirectory(path))
                continue;
            matches.push_back(path);
        }
        // readdir returns entries in no set order, so the matches are sorted bytewise to process
        // them in a fixed order.
        std::sort(matches.begin(), matches.end());
        for (std::string &m : matches)
            items.push_back({std::move(m), false});
    }
    return items;
}

class Operation {
public:
    // Holds a reference, so results such as fAnyOperationsAborted are written straight into the
    // caller's record.
    explicit Operation(TShFileOpStruct &op) : m_op(op) {}
    int run();

private:
    // A question about deleting for good defaults to No: Enter alone never
    // destroys a file.
    bool confirm(const QString &text, bool permanent) {
        // FOF_NOCONFIRMATION answers Yes to every question asked through confirm.
        if (m_op.fFlags & FOF_NOCONFIRMATION)
            return true;
        return MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0, permanent ? mbNo : mbYes) == mrYes;
    }
    void reportError(const QString &text) {
        // Set even when the dialog is suppressed, so the final code still reports the failure.
        m_failed = true;
        if (!(m_op.fFlags & FOF_NOERRORUI))
            MessageDlg(text, TMsgDlgType::mtError, mbOK, 0);
    }
    int declined() {
        // The caller sees kErrorCancelled with fAnyOperationsAborted set.
        m_op.fAnyOperationsAborted = true;
        return kErrorCancelled;
    }
    // Progress: a box that appears only when the operation takes a while.
    void startProgress(size_t count);
    bool stepProgress(size_t done, const std::string &path);  // false: the user cancelled

    int runDelete(const std::vector<Item> &items);
    int runTransfer(const std::vector<Item> &items, const std::vector<std::string> &destinations);
    bool transferOne(const std::string &source, std::string target, bool move);
    std::string freeNameFor(const std::string &target) const;

    TShFileOpStruct &m_op;
    bool m_failed = false;
    bool m_replaceAll = false;
    std::unique_ptr<QProgressDialog> m_progress;
};

void Operation::startProgress(size_t count) {
    // With FOF_SILENT or no items, no dialog exists and stepProgress always returns true.
    if ((m_op.fFlags & FOF_SILENT) || count == 0)
        return;
    m_progress = std::make_unique<QProgressDialog>(m_op.hwnd);
    m_progress->setWindowTitle(QString::fromUtf8(m_op.lpszProgressTitle ? m_op.lpszProgressTitle : ""));
    m_progress->setMinimumDuration(kProgressDelayMs);
    // The count is clamped because QProgressDialog takes an int range.
    m_progress->setRange(0, int(std::min<size_t>(count, INT32_MAX)));
    m_progress->setWindowModality(Qt::WindowModal);
}

bool Operation::stepProgress(size_t done, const std::string &path) {
    if (!m_progress)
        return true;
    // FOF_SIMPLEPROGRESS shows the bar without naming each item.
    if (!(m_op.fFlags & FOF_SIMPLEPROGRESS))
        m_progress->setLabelText(display(path));
    // For a window-modal dialog, setValue processes pending events, which is where a click on
    // Cancel gets noticed.
    m_progress->setValue(int(std::min<size_t>(done, INT32_MAX)));
    if (!m_progress->wasCanceled())
        return true;
    m_op.fAnyOperationsAborted = true;
    return false;
}

int Operation::runDelete(const std::vector<Item> &items) {
    std::vector<Item> present;
    // Example: one explicit missing name and nothing else returns kErrorFileNotFound, while a
    // pattern with no matches returns 0.
    for (const Item &item : items) {
        if (existsNoFollow(item.path))
            present.push_back(item);
        else if (item.explicitName)
            reportError(QObject::tr("Cannot delete \"%1\": it does not exist.").arg(display(item.path)));
    }
    if (present.empty())
        return m_failed ? kErrorFileNotFound : 0;

    // FOF_ALLOWUNDO chooses the Trash; without it, items are deleted for good.
    bool toTrash = m_op.fFlags & FOF_ALLOWUNDO;
    QString question;
    if (present.size() == 1)
        question = (toTrash ? QObject::tr("Are you sure you want to move \"%1\" to the Trash?")
                            : QObject::tr("Are you sure you want to permanently delete \"%1\"?"))
                       .arg(display(present.front().path));
    else
        question = (toTrash ? QObject::tr("Are you sure you want to move these %1 items to the Trash?")
                            : QObject::tr("Are you sure you want to permanently delete these %1 items?"))
                       .arg(present.size());
    // A single question covers the whole batch and is asked before any item is touched.
    if (!confirm(question, !toTrash))
        return declined();

    startProgress(present.size());
    for (size_t i = 0; i < present.size(); ++i) {
        const std::string &path = present[i].path;
        // Cancelling stops before the current item. Items already handled stay deleted, and the
        // result is kErrorCancelled.
        if (!stepProgress(i, path))
            return kErrorCancelled;
        QString reason;
        if (toTrash) {
            if (kavo::platform::MoveToTrash(path, &reason))
                continue;
            // A volume without a Trash: deleting for good needs the user's own word.
            if (m_op.fFlags & FOF_NOCONFIRMATION) {
                reportError(QObject::tr("Cannot move \"%1\" to the Trash: %2").arg(display(path), reason));
                continue;
            }
            QString ask = QObject::tr("\"%1\" cannot be moved to the Trash. Do you want to delete it permanently?")
                              .arg(display(path));
            if (MessageDlg(ask, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes) {
                m_op.fAnyOperationsAborted = true;
                // Declining skips only this item; m_failed is not set, so the final code can still
                // be 0 while the aborted flag is true.
                continue;
            }
        }
        // Reached for a delete without undo, and for a failed trash move the user agreed to delete
        // for good.
        if (!kavo::platform::DeletePermanently(path, &reason))
            reportError(QObject::tr("Cannot delete \"%1\": %2").arg(display(path), reason));
    }
    // Sets the bar to its maximum with an empty label; Qt's default auto-close then hides the box.
    stepProgress(present.size(), {});
    return m_failed ? kErrorFailed : 0;
}

// "name (2).ext", "name (3).ext", ... : the first name not in use.
std::string Operation::freeNameFor(const std::string &target) const {
    std::string name = baseName(target), stem = name, suffix;
    size_t dot = name.rfind('.');
    // Folders, and names whose only dot comes first, take the number at the end: "docs" gives
    // "docs (2)", ".bashrc" gives ".bashrc (2)" and "a.tar.gz" gives "a.tar (2).gz".
    if (!isRealDirectory(target) && dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        suffix = name.substr(dot);
    }
    // Counts up from 2 until lstat finds no entry with that name.
    for (int n = 2;; ++n) {
        std::string candidate = joinPath(dirName(target), stem + " (" + std::to_string(n) + ")" + suffix);
        if (!existsNoFollow(candidate))
            return candidate;
    }
}

bool Operation::transferOne(const std::string &source, std::string target, bool move) {
    // A copy onto itself counts as done and reports nothing, unless FOF_RENAMEONCOLLISION asks for
    // a numbered copy.
    if (source == target && !(m_op.fFlags & FOF_RENAMEONCOLLISION))
        return true;  // onto itself: nothing to do
    // Returning true after the error lets the loop go on with the next item.
    if (isRealDirectory(source) && kavo::platform::IsPathInside(target, source)) {
        reportError(QObject::tr("Cannot copy \"%1\" into itself.").arg(display(source)));
        return true;
    }
    if (existsNoFollow(target)) {
        if (m_op.fFlags & FOF_RENAMEONCOLLISION) {
            target = freeNameFor(target);
        } else if (!m_replaceAll && !(m_op.fFlags & FOF_NOCONFIRMATION)) {
            int answer = MessageDlg(
                QObject::tr("\"%1\" already exists. Do you want to replace it?").arg(display(target)),
                TMsgDlgType::mtConfirmation, mbYes | mbNo | mbYesToAll | mbCancel, 0);
            if (answer == mrYesToAll) {
                m_replaceAll = true;
            } else if (answer != mrYes) {
                m_op.fAnyOperationsAborted = true;
                // A false return makes runTransfer stop with kErrorCancelled.
                return answer == mrNo;  // No skips this item, anything else stops
            }
        }
        // Folders merge; anything else is replaced.
        if (existsNoFollow(target) && !(isRealDirectory(source) && isRealDirectory(target))) {
            QString reason;
            if (!kavo::platform::DeletePermanently(target, &reason)) {
                reportError(QObject::tr("Cannot replace \"%1\": %2").arg(display(target), reason));
                return true;
            }
        }
    }
    std::error_code ec;
    fs::path from(source), to(target);
    if (move) {
        // A plain rename is tried first. Only a cross-device move or a folder onto a non-empty
        // folder falls back to copying and then deleting.
        fs::rename(from, to, ec);
        if (!ec)
            return true;
        if (ec != std::errc::cross_device_link && ec != std::errc::directory_not_empty) {
            reportError(QObject::tr("Cannot move \"%1\": %2").arg(display(source), QString::fromStdString(ec.message())));
            return true;
        }
        ec.clear();
    }
    // copy_symlinks copies links as links, and overwrite_existing replaces files inside a merged
    // folder.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                           fs::copy_options::overwrite_existing, ec);
    if (ec) {
        reportError(QObject::tr("Cannot copy \"%1\": %2").arg(display(source), QString::fromStdString(ec.message())));
        return true;
    }
    // The source is deleted only after the whole copy succeeded; if that delete fails, both copies
    // remain and an error is reported.
    if (move) {
        QString reason;
        if (!kavo::platform::DeletePermanently(source, &reason))
            reportError(QObject::tr("Cannot remove \"%1\" after moving it: %2").arg(display(source), reason));
    }
    return true;
}

int Operation::runTransfer(const std::vector<Item> &items, const std::vector<std::string> &destinations) {
    // A rename is carried out as a move to a full target name.
    bool move = m_op.wFunc == FO_MOVE || m_op.wFunc == FO_RENAME;
    if (destinations.empty() || destinations.front().empty()) {
        reportError(QObject::tr("No destination was given."));
        return kErrorFileNotFound;
    }
    if (m_op.wFunc == FO_RENAME && items.size() != 1) {
        reportError(QObject::tr("Only one item can be renamed at a time."));
        return kErrorFailed;
    }
    // Destinations pair with sources only when the counts match exactly; otherwise only the first
    // destination is used.
    bool multiDest = (m_op.fFlags & FOF_MULTIDESTFILES) && destinations.size() == items.size();
    // A rename to a bare name stays in the source's folder.
    std::string first = destinations.front();
    // Example: renaming "/a/b.txt" to "c.txt" targets "/a/c.txt".
    if (m_op.wFunc == FO_RENAME && first.find('/') == std::string::npos)
        first = joinPath(dirName(items.front().path), first);
    std::string folder = kavo::platform::NormalAbsolutePath(first);
    // A single source onto a name that is not a folder goes to that name.
    bool toName = multiDest || m_op.wFunc == FO_RENAME || (items.size() == 1 && !isRealDirectory(folder));
    if (!toName && !isRealDirectory(folder)) {
        if (!(m_op.fFlags & (FOF_NOCONFIRMMKDIR | FOF_NOCONFIRMATION)) &&
            MessageDlg(QObject::tr("The folder \"%1\" does not exist. Do you want to create it?")
                           .arg(QFile::decodeName(folder.c_str())),
                       TMsgDlgType::mtConfirmation, mbYes | mbNo, 0) != mrYes)
            return declined();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            reportError(QObject::tr("Cannot create the folder \"%1\".").arg(QFile::decodeName(folder.c_str())));
            return kErrorFailed;
        }
    }
    startProgress(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string &source = items[i].path;
        // Checked before each item, so a Cancel click stops before the next source.
        if (!stepProgress(i, source))
            return kErrorCancelled;
        if (!existsNoFollow(source)) {
            reportError(QObject::tr("Cannot find \"%1\".").arg(display(source)));
            continue;
        }
        std::string target = multiDest ? kavo::platform::NormalAbsolutePath(destinations[i])
                              : toName ? folder
                                       : joinPath(folder, baseName(source));
        std::error_code ec;
        // Errors are ignored here; a parent that is still missing shows up as a failure of the
        // transfer itself.
        fs::create_directories(dirName(target), ec);
        if (!transferOne(source, target, move))
            return kErrorCancelled;
    }
    stepProgress(items.size(), {});
    return m_failed ? kErrorFailed : 0;
}

int Operation::run() {
    // Cleared first, so the flag describes only this call.
    m_op.fAnyOperationsAborted = false;
    // FOF_FILESONLY filters only wildcard matches; folders named explicitly still take part.
    std::vector<Item> items = expandSources(parseList(m_op.pFrom), m_op.fFlags & FOF_FILESONLY);
    switch (m_op.wFunc) {
    case FO_DELETE:
        return runDelete(items);
    case FO_COPY:
    case FO_MOVE:
    case FO_RENAME:
        // With no sources, a transfer succeeds without checking the destination.
        if (items.empty())
            return 0;
        return runTransfer(items, parseList(m_op.pTo));
    default:
        // An unknown wFunc returns kErrorFailed without showing any message.
        return kErrorFailed;
    }
}

} // namespace

// The pointers in op are read only during this call, so the caller's buffers need to live only
// that long.
int ShellFileOperation(TShFileOpStruct &op) { return Operation(op).run(); }
