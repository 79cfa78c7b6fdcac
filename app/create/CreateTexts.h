#pragma once
// The Create job's own texts, shown also on the pages the Update job shares.
// The spelling of the program's texts is kept as it stands ("aleady",
// "Multi-Spaning").
#include <QString>

namespace Texts {
inline const QString AddFilesTitle = QStringLiteral("Add Files");
// Filters in the file dialogs' own form; "*" is every file here, where
// "*.*" would hide the names without a dot.
inline const QString AllFilesFilter = QStringLiteral("All Files (*)");
// Shown in the list while a long list of files is read.
inline const QString ListingFiles = QStringLiteral("Reading the files: %1 of %2");
inline const QString SaveZipTitle = QStringLiteral("Save Zip File As");
inline const QString ZipFilesFilter = QStringLiteral("Zip Files (*.zip *.ZIP)");
inline const QString ZipExtension = QStringLiteral("zip");
inline const QString CheckingIntegrity = QStringLiteral("Checking file integrity...");
inline const QString CompressingFiles = QStringLiteral("Compressing files...");
inline const QString FileLabel = QStringLiteral("File:");
inline const QString NoFilesAdded = QStringLiteral("No files were added to the Zip file:");
inline const QString FilesCompressedTo = QStringLiteral("%1 of %1 files were compressed to:");
inline const QString ZipCreationCanceled = QStringLiteral(" - Zip file creation canceled");
inline const QString InsertDiskToContinue = QStringLiteral("Please insert disk %1 to continue");
inline const QString NotFirstDisk = QStringLiteral(
    "This is not the First Disk of the Multi-Spaning disk set.  Please insert the First Disk and then press OK to "
    "continue.  Press Cancel to abort this procedure.");

// Checks and reports the original left out: a name that cannot be a ZIP
// file, a folder that cannot be written, and a run that did not finish.
inline const QString ZipNameCaption = QStringLiteral("ZIP File Name");
inline const QString NameIsFolder = QStringLiteral(
    "\"%1\" is a folder.  Please choose Save As and give the new ZIP file a name.");
inline const QString NameWithoutExtension = QStringLiteral(
    "The name \"%1\" has no extension.  Please choose Save As and give the ZIP file a name that ends in \".zip\".");
inline const QString FolderMissing = QStringLiteral("The folder \"%1\" does not exist.  Please choose another folder.");
inline const QString FolderReadOnly = QStringLiteral(
    "The folder \"%1\" cannot be written to.  Please choose another folder for the ZIP file.");
inline const QString ZipFailedCaption = QStringLiteral("ZIP File Not Created");
inline const QString ZipFailedText = QStringLiteral(
    "The ZIP file could not be created: %1\n\nNothing that existed before was changed.");
inline const QString EngineErrorCode = QStringLiteral("error %1");
inline const QString LeftOutCaption = QStringLiteral("Some Files Were Not Added");
inline const QString LeftOutText = QStringLiteral("These files could not be added to the ZIP file:\n\n%1");
inline const QString CannotRead = QStringLiteral("%1 (cannot be read)");
inline const QString NotAFile = QStringLiteral("%1 (not a file or folder)");
inline const QString Missing = QStringLiteral("%1 (no longer exists)");
} // namespace Texts
