#pragma once
#include <QString>

// The program's fixed texts. Where a text named a file, program or setting
// that exists only on another system, it names the Linux one here instead:
// - "Temp Directory Not Found": tells the user to set TMPDIR to a writable
//   folder instead of editing a start-up batch file.
// - The "AddToZip" page's link to the file browser reads "Open the file
//   manager." and opens the user's file manager.
// - An error no step expected is shown (the original kept silent), with the
//   error's own words or, without any, UnexpectedError.
// - "Final": the option "Exit Kavo Wizard" is reached with Alt+K; Alt+X
//   belongs to the Exit button beside it (one owner for each accelerator).
// - About's contact links point at the project's own web page and address.
// - The association names the application "Kavo Wizard", the name the
//   desktop shows in its menus and "Open With" lists, where the registry had
//   the file type's name.
namespace Texts {
inline const QString WindowTitle = QStringLiteral("Kavo Wizard");
inline const QString ExitQuestion = QStringLiteral("Do you want to exit Kavo Wizard?");
inline const QString UnexpectedError = QStringLiteral("Kavo Wizard could not finish this step.");

inline const QString IncorrectPasswordCaption = QStringLiteral("Incorrect Password");
inline const QString IncorrectPasswordText = QStringLiteral(
    "The password that you entered was not correct.  Please enter the correct password and try again.");
inline const QString AckRequiredCaption = QStringLiteral("Acknowledgement Required");
inline const QString AckRequiredText = QStringLiteral(
    "You must read the comments and check the I agree Checkbox to view the contents of this ZIP file.");
inline const QString DestRequiredCaption = QStringLiteral("Destination Folder Required");
inline const QString DestRequiredText = QStringLiteral("Please select a folder to place the extracted files into.");
inline const QString FloppyCaption = QStringLiteral("Floppy Disk Not Found");
inline const QString FloppyText = QStringLiteral("Please place a floppy disk in the drive.");
inline const QString TempDirCaption = QStringLiteral("Temp Directory Not Found");
inline const QString TempDirText = QStringLiteral(
    "A Temp directory could not be found. Please set the TMPDIR environment variable to a writable "
    "folder, log in again, and then run Kavo again.");
inline const QString OverwriteZipText = QStringLiteral("The file \"%1\" aleady exists.  Would you like to overwrite this file?");

inline const QString NextCaption = QStringLiteral("&Next >");
inline const QString UnzipCaption = QStringLiteral("&Unzip >");
inline const QString ZipCaption = QStringLiteral("&Zip >");
inline const QString UpdateCaption = QStringLiteral("&Update >");
inline const QString CancelCaption = QStringLiteral("&Cancel");
inline const QString ExitCaption = QStringLiteral("E&xit");

inline const QString GetZipUpdateHeading = QStringLiteral("Which ZIP file do you want to update?");
inline const QString GetZipHeading = QStringLiteral("Which ZIP file do you want to work with?");
inline const QString ExtractingFiles = QStringLiteral("Extracting files...");
inline const QString GoToExtracted = QStringLiteral("&Go to the folder containing the extracted files");
inline const QString GoToZip = QStringLiteral("&Go to the folder containing the ZIP file");
inline const QString GoToUpdated = QStringLiteral("&Go to the folder containing the updated ZIP file");
inline const QString MakerWebPage = QStringLiteral("https://kavo.example.org/");
inline const QString MakerMailAddress = QStringLiteral("kavo@example.org");
inline const QString NoMailText = QStringLiteral(
    "Unable to launch your email system.  You must have a MAPI compliant email system to send a zip file to an "
    "email recipient.");
} // namespace Texts
