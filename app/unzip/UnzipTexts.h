/*
 * User-facing strings of the Unzip job, kept as inline constants in the Texts namespace so every
 * file including the header shares one definition of each. Entries with %1 or %2 are completed
 * with QString::arg before display; the others are shown as they stand.
 */
#pragma once
// The Unzip job's own texts.
#include <QString>

namespace Texts {
inline const QString NotAZipCaption = QStringLiteral("Cannot Open ZIP File");
inline const QString NotAZipText = QStringLiteral(
    "The file \"%1\" is not a ZIP file, or it is damaged, and cannot be opened.");
inline const QString ExtractProblemsCaption = QStringLiteral("Some Files Were Not Extracted");
inline const QString ExtractProblemsText = QStringLiteral("These files could not be extracted:\n\n%1");
inline const QString OpenCaption = QStringLiteral("&Open");
inline const QString OpenWithCaption = QStringLiteral("&Open With...");
inline const QString NoteFileName = QStringLiteral("autonote.txt");
inline const QString MultiSpanNoUpdate = QStringLiteral("MultiSpanning Disks cannot be updated");
inline const QString InsertFirstDisk = QStringLiteral(
    "Please insert the First Disk of the Multi-Spaning disk set.  Press OK when ready or Cancel to abort.");
inline const QString InsertLastDisk = QStringLiteral(
    "Please insert the Last disk of the Multi-Spaning disk set.  Press OK when ready or Cancel to abort.");
inline const QString InsertDiskN = QStringLiteral(
    "Please insert disk %1 of the Multi-Spaning disk set.  Press OK when ready or Cancel to abort.");
// %1 is the disk asked for and %2 the number of disks in the set.
inline const QString InsertDiskNofM = QStringLiteral(
    "Please insert disk %1 of %2 in the Multi-Spaning disk set.  Press OK when ready or Cancel to abort.");
// Begins with a separator, so it reads as a suffix after other text.
inline const QString ExtractionCanceled = QStringLiteral(" - Zip file extraction canceled");
inline const QString FromLabel = QStringLiteral("From:");
// %1 takes the number extracted and %2 the number of files in all.
inline const QString FilesExtractedTo = QStringLiteral("%1 of %2 files were extracted to:");
inline const QString SpaceUsedPacked = QStringLiteral("Disk space used by compressed files:");
inline const QString SpaceUsedUnpacked = QStringLiteral("Disk space used by uncompressed files:");
// Takes a number already formatted: the Update job's summary fills it with FormatSize's result.
inline const QString Bytes = QStringLiteral("%1 bytes");
inline const QString TBD = QStringLiteral("TBD");
// Shown in the member list while a long archive is read.
inline const QString ReadingMembers = QStringLiteral("Reading the archive: %1 of %2 members");
} // namespace Texts
