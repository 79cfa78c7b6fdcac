#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "framework/FileDialogs.h"
#include "support/GetAppInst.h"

class QCloseEvent;
class QKeyEvent;
class TNotebook;
class TButtonRoles;
class TRegFile;
class THelpWindow;
namespace Ui { class KavoForm; }

// The help topic of a wizard page (0 for an unknown page).
int PageHelpTopic(const QString &page);

// The wizard window: one notebook of pages with Back, Next, Cancel and About
// under it. Navigation lives in Navigation.cpp, start-up and settings in
// Startup.cpp and Settings.cpp; the archive workflows in their own files.
class TfrmKavo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmKavo(QWidget *parent = nullptr);
    ~TfrmKavo() override;

    Ui::KavoForm &UI() const { return *ui; }
    TNotebook &KavoBook() const { return *m_book; }
    QString ActivePage() const;
    void GoToPage(const QString &name);

    // Wizard state shared by the workflows.
    bool Busy = false;
    QString AboutReturnPage;
    QString InitialZipFolder;
    int SortColumn = 0;
    bool SortDescending = false;
    int SortKind = 0;

    // Button and page handlers, bound in the constructor.
    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();
    void btnAboutClick();
    void Button1Click();
    void btnAboutHelpClick();
    void Button11Click();
    void KavoBookPageChanged();
    void CheckBox1Click();
    void UnzipOptionDblClick();
    void CreateArchiveOptionDblClick();
    void UpdateArchiveOptionDblClick();
    void OptionRunSetupDblClick();
    void OptionViewContentsDblClick();
    void RadioYESDblClick() { RegisterZipType(); }
    void RadioNODblClick();
    void OptionGoToFolderDblClick();
    void OptionAnotherZipWizDblClick();
    void OptionEmailDblClick();
    void OptionExitDblClick();
    void lblExplorerClick();

    // Notices and drives.
    void ShowMessageBox(const QString &caption, const QString &text);
    static bool DriveReady(const QString &path);

    // Settings and the top-most band.
    QString ReadSetting(const QString &name);
    void WriteSetting(const QString &name, const QString &value);
    void ApplyStayOnTop();
    void DropStayOnTop();
    bool IsTopMost() const;

    // Start-up steps, in the order FormCreate runs them.
    void FormCreate();
    void LoadSettings();
    void PrepareTempDir();
    void CheckZipAssociation();
    void LoadStayOnTopSetting();
    void SetUpEmailOption();
    void LoadLinkCursor();
    void AttachSystemImageList();
    void FormShow();
    void KavoException();
    void AppActivate();

    // Archive workflows (each in its own source file).
    bool InspectZip();
    void FillContentsList();
    void LoadArchiveNote();
    void RunExtraction();
    void RunSetupProgram();
    void ClearFilesToAdd();
    void RunCompression();
    void PrepareUpdate();
    void RunUpdate();
    void RegisterZipType();
    void ProcessCommandLine(const QStringList &arguments);
    void ListZipFiles(const QString &folder);
    void SetDropAcceptance(bool accept);

    // Pieces of the pages' workflows used by navigation.
    void EnterGetZip();
    void ShowFolderInTree(const QString &folder);
    void ReselectArchiveRow();
    void PrepareUnzipBlock();
    void PrepareFloppyRun(bool eraseDisks);
    void ResetEngineFlagsOnFinal();

    TOpenDialog OpenDialog1;
    TSaveDialog SaveArchiveDialog;

    QString ProgramFolder() const;
    bool ClosePending() const { return m_closePending; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindHandlers();
    void chooseJob();
    void FormKeyDown(QKeyEvent *event);
    bool FormCloseQuery();
    void setDefaultNext(bool isDefault);
    void finishBusyStep();
    void SetTopMost(bool topMost);

    std::unique_ptr<Ui::KavoForm> ui;
    TNotebook *m_book = nullptr;
    TButtonRoles *m_roles = nullptr;
    TRegFile *Reg = nullptr;
    TGetAppInst GetAppInst1;
    bool m_shown = false;
    bool m_closePending = false;
};

// Wizard state of the whole program, shared by the workflows.
namespace Wizard {
inline QString TempDir;
inline QString WindowTitle;
inline bool ZipAssociated = false;
inline QString ZipFolder;
inline QString ZipFileName;
inline bool ZipHasPassword = false;
inline bool ZipHasNote = false;
inline bool ZipHasSetup = false;
inline QString SetupFileName;
inline int ZipItemCount = 0;
inline bool PasswordFailed = false;
inline bool CancelPressed = false;
inline bool RunAborted = false;
inline bool OverwriteAll = false;
inline int ExtractedCount = 0;
inline QString NewZipFileName;
inline QStringList FilesToAdd;
inline int AddCount = 0;
inline int ZipFileCount = 0;
inline int RemoveCount = 0;
inline QString RemoveList;
inline QString AddList;
inline QString UpdateList;
inline int FileTypeCount = 0;
inline QString ZipCurrentItem;

// Back to the program-start values (tests create several windows in one run).
void Reset();
} // namespace Wizard
