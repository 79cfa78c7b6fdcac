#pragma once
// The Update job's own texts. The summary line keeps its plural form for
// every number, as it always read.
#include <QString>

namespace Texts {
inline const QString RemoveQuestion = QStringLiteral(
    "The file \"%1\" currently exists in %2.  Would you like to remove this file?");
inline const QString RemoveCount = QStringLiteral("Remove %1 file");
inline const QString AddCount = QStringLiteral("Add %1 file");
inline const QString UpdateCount = QStringLiteral("Update %1 file");
inline const QString UpdatedSummary = QStringLiteral("%1 files were removed, %2 added, and %3 updated in:");
inline const QString RemovingFiles = QStringLiteral("Removing files...");
inline const QString UpdatingFiles = QStringLiteral("Updating existing files...");
inline const QString AddingFiles = QStringLiteral("Adding new files...");
inline const QString ToLabel = QStringLiteral("To:");
inline const QString ZipUpdateCanceled = QStringLiteral(" - Zip file update canceled");

// Refusals and reports the original left out: an archive that cannot be
// changed is refused before any page asks for work, and a run that did not
// finish says what it kept.
inline const QString UpdateRefusedCaption = QStringLiteral("ZIP File Cannot Be Updated");
inline const QString ArchiveReadOnly = QStringLiteral(
    "The ZIP file \"%1\" is read-only, so it cannot be updated.  Choose another ZIP file, or make this one "
    "writable first.");
inline const QString ArchiveFolderReadOnly = QStringLiteral(
    "The ZIP file \"%1\" cannot be updated: its folder \"%2\" does not let you save files.");
inline const QString UpdateFailedCaption = QStringLiteral("ZIP File Not Fully Updated");
inline const QString UpdateFailedText = QStringLiteral(
    "The ZIP file could not be updated completely: %1\n\nThe changes counted on this page were made; nothing "
    "else in the ZIP file was changed.");
} // namespace Texts
