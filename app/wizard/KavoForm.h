#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "app/wizard/MessagePump.h"
#include "app/wizard/Pages.h"
#include "app/wizard/WizardState.h"
#include "framework/FileDialogs.h"
#include "support/GetAppInst.h"

class QCloseEvent;
class QKeyEvent;
class TNotebook;
class TButtonRoles;
class TRegFile;
class THelpWindow;
class TUnzipFile;
class TZipFile;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QUrl;
class QMimeData;
class TFileOperator;
class TEmail;
class TTreeNode;
class QMenu;
class QAction;
class QPlainTextEdit;
class TRecordListView;
namespace Ui { class KavoForm; }

// The values of the "Encryption" setting: the kind a password gives a new archive.
inline constexpr char kAes256Setting[] = "AES-256";
inline constexpr char kTraditionalSetting[] = "Traditional";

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
    Page CurrentPage() const;
    void GoToPage(Page page);
    void GoToPage(const QString &name);

    // Wizard state shared by the workflows.
    WizardState State;
    bool Busy = false;  // held through BusyScope
    std::optional<Page> AboutReturnPage;  // where Back on "About" goes
    // Where answering "Associate" goes: the page the command line chose.
    Page AssociateReturnPage = Page::Startup;
    QString InitialZipFolder;
    // The program's arguments, taken when the window is first shown.
    QStringList CommandLine;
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
    void lblAboutInternetClick();
    void lblAboutEmailClick();
    QString WrittenArchive() const;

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
    void LoadWindowSize();
    void PrepareTempDir();
    void CheckZipAssociation();
    void LoadStayOnTopSetting();
    void SetUpEmailOption();
    void LoadLinkCursor();
    void FormShow();
    void KavoException(std::exception_ptr error);
    void AppActivate();

    // Archive workflows (each in its own source file).
    bool InspectZip();
    void FillContentsList();
    void LoadArchiveNote() { LoadArchiveNote(nullptr); }  // into MemoAutoNoteShow
    void LoadArchiveNote(QPlainTextEdit *memo);
    void DeleteNoteFile();
    void RunExtraction();
    void RunSetupProgram();
    void ClearFilesToAdd();
    void RunCompression();
    qint64 SumZipSizes(const QString &archive);
    void PrepareUpdate();
    void RunUpdate();
    void RegisterZipType();
    void ProcessCommandLine(const QStringList &arguments);
    void ListZipFiles(const QString &folder);
    void SetDropAcceptance(bool accept);

    // Pieces of the pages' workflows used by navigation.
    void ShowFolderInTree(const QString &folder);
    void ReselectArchiveRow();
    void selectArchiveRow(const QString &name);  // the row of that name in the archive list, if any
    void PrepareUnzipBlock();
    void PrepareFloppyRun(bool eraseDisks);
    void ResetEngineFlagsOnFinal();

    // The Unzip job's pages (GetZipPage.cpp, ArchiveInspection.cpp,
    // ContentsList.cpp, ListSort.cpp, Extraction.cpp, ArchiveNote.cpp).
    void SysTree1Change(TTreeNode *node);
    void SysTree1Click();
    void ListView1Click();
    void ListView1DblClick();
    void ListView1KeyUp(int key);
    void ListView1ColumnClick(int column);
    void ListView1Change();
    void ListView1Enter();
    void ComboGetZipKeyUp(int key);
    void ComboGetZipClick();
    void Open3Click();
    void Delete1Click();
    void Properties1Click();
    void TwoWaySplitter1BarPosition();

    void ListZipContents(int count, TRecordListView *view);
    void ListView2Click(const QPoint &position);
    void ListView2KeyUp(int key);
    void ListView2DblClick();
    void ListView2Enter();
    void ListView2Exit();
    void ListView2MouseDown();
    void ListView2ColumnClick(int column);
    void PopZipContentsSelectAllClick();
    void PopZipContentsDeSelectAllClick();
    void PopupZipContentsPopup();
    void OpenZipMember(TRecordListView *view);
    static bool HasOpenCommand(const QString &fileName);

    // Every report list sorts by the one sort state.
    void SortList(TRecordListView *view);
    void SortByColumn(TRecordListView *view, int column);

    void VerifyPassword();
    void txtZipPasswordChange();
    void SysTree2Change(TTreeNode *node);
    void SysTree2Click();
    void ComboDestClick();
    void ComboDestKeyUp(int key);
    void UnzipFile1MessageCallback(uint16_t MsgID, uint16_t mbType, int32_t p1, int32_t p2, const char *lpsz1,
                                   const char *lpsz2, int32_t &RtnResult);
    void UnzipFile1MinorCallback(const char *item, int32_t percent, bool &doCancel);
    void UnzipFile1MajorCallback(const char *item, int32_t percent, bool &doCancel);
    void UnzipFile2MessageCallback(uint16_t MsgID, int32_t p1, int32_t &RtnResult);

    // Collecting the files to add (FilesToAdd.cpp); the list ListView3 is
    // shared with the Update job, whose member rows these leave alone.
    void AppendFilesToAdd(const QStringList &paths);
    void AddFilesToList(const QStringList &list);
    void AddCommandLineFiles(const QStringList &arguments);
    void AddDroppedFile(const QList<QUrl> &urls);
    void btnAddFilesClick();
    void RemoveSelected1Click();
    void ListView3KeyUp(int key);
    void DropNewFileRows(const std::vector<int> &rows);
    void WriteArchiveNote();

    // The Update job (UpdateJob.cpp): the members in ListView3 beside the
    // files to add, and the run.
    bool CheckArchiveUpdatable();
    void MarkForRemoval(int row);
    void ListView3Click();
    void ListView3DblClick();
    void Open4Click();
    void ListView3Enter();
    void ListView3Exit();
    void ListView3MouseDown();
    void ListView3ColumnClick(int column);
    void MainMenu1Popup();
    void SelectAll1Click();
    void DeselectAll1Click();
    // One call of ZipFile1 on the archive being updated with this item
    // list; false when it failed or was cancelled (the reason is kept for
    // the notice after the run).
    bool RunZipCall(int action, const QString &items);

    // The "Options" and "ZipName" pages (ZipOptions.cpp).
    void TabNote1Click();
    void TrackBar1Change();
    void txtPassChange();
    void EncryptionChoiceClick();
    // The encryption a password gives the Create job's archive.
    int32_t ChosenEncryptKind() const;
    void NewZipTxtChange();
    void btnSaveAsClick();

    // The compression run (Compression.cpp); the callbacks serve every run of ZipFile1.
    void ZipFile1MajorCallback(const char *item, int32_t percent, bool &doCancel);
    void ZipFile1MinorCallback(const char *item, int32_t percent, bool &doCancel);
    void ZipFile1MessageCallback(uint16_t MsgID, uint16_t mbType, int32_t p1, int32_t p2, const char *lpsz1,
                                 const char *lpsz2, int32_t &RtnResult);
    std::unique_ptr<TZipFile> ZipFile1;
    // What the last run left out (paths that could not be read, names taken
    // twice) and the engine's words for a failed run.
    QStringList CompressionLeftOut;
    QString CompressionFailure;
    // Members the last call of ZipFile1 removed or wrote from files.
    int ZipMembersChanged = 0;

    // False when the unzip engine could not be loaded: the program must end.
    bool UnzipEngineReady() const;

    std::unique_ptr<TUnzipFile> UnzipFile1;
    std::unique_ptr<TUnzipFile> UnzipFile2;
    std::unique_ptr<TFileOperator> FileOp1;
    std::unique_ptr<TEmail> Email1;
    QMenu *PopGetZip = nullptr;
    QAction *Open3 = nullptr, *Delete1 = nullptr, *Properties1 = nullptr;
    QMenu *PopupZipContents = nullptr;
    QAction *Open1 = nullptr, *PopZipContentsSelectAll = nullptr, *PopZipContentsDeSelectAll = nullptr;
    QMenu *MainMenu1 = nullptr;  // the pop-up menu of ListView3
    QAction *Open4 = nullptr, *SelectAll1 = nullptr, *DeselectAll1 = nullptr, *RemoveSelected1 = nullptr;
    bool PopGetZipAutoPopup = false;
    bool PopupZipContentsAutoPopup = false;
    bool MainMenu1AutoPopup = false;
    // Members the last extraction could not write, with the engine's reason.
    QStringList ExtractionFailures;

    TOpenDialog OpenDialog1;
    TSaveDialog SaveArchiveDialog;

    QString FirstRunFolder() const;
    // The summary of the run on "Final", or in its place the word that the setup program ran.
    void ShowRunSummary(bool show);
    bool ClosePending() const { return m_closePending; }

    // One row of the page table: the page's notebook name, help topic,
    // whether the wizard picture shows beside it, and its steps (null: none).
    struct PageRow {
        Page page;
        const char *name;
        int helpTopic;
        bool picture;
        void (TfrmKavo::*next)();
        void (TfrmKavo::*back)();
        void (TfrmKavo::*enter)();
    };
    static const PageRow kPageTable[];
    static const PageRow &RowOf(Page page);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BusyScope;

    // Next on each page.
    void nextAssociate();
    void nextStartup();
    void nextGetZip();
    void nextPassword();
    void nextAutoNoteShow();
    void nextSetupFound();
    void nextZipContents();
    void nextDestFolder();
    void nextZipName();
    void nextAutoNoteAdd();
    void nextAddToZip();
    void nextOptions();
    void nextFloppy();
    void nextUpdateSummary();
    void nextFinal();
    void compressToFinal();
    // Back on each page.
    void backGetZip();
    void backToGetZip();  // from the password and the note
    void backSetupFound();
    void backZipContents();
    void backDestFolder();
    void backZipName();
    void backAutoNoteAdd();
    void backAddToZip();
    void backOptions();
    void backUpdateSummary();
    void backFloppy();
    void backAbout();
    void backZipOptions();
    // Entering each page.
    void enterAssociate();
    void enterStartup();
    void enterGetZip();  // GetZipPage.cpp
    void enterPassword();
    void enterAutoNoteShow();
    void enterSetupFound();
    void enterZipContents();
    void enterDestFolder();
    void enterZipName();
    void enterAutoNoteAdd();
    void enterAddToZip();
    void enterOptions();
    void enterZipProgress();
    void enterFinal();
    void enterAbout();
    void enterZipOptions();
    void enterFloppy();
    void enterUpdateSummary();
    void setBackNext(int back, int next);

    void bindHandlers();
    void nameControls();
    void CreateUnzipComponents();
    void CreateZipComponents();
    void bindCreateHandlers();
    void unbindCreateHandlers();
    bool acceptsDrop(const QMimeData *data) const;
    bool checkNewZipName(const QString &name, bool removable);
    void startZipRun();
    void showRunProblems(const QString &failureCaption, const QString &failureText);
    void runUpdateCalls(int &removed, int &updated, int &added);
    void showUpdateSummary(int removed, int updated, int added);
    void bindUnzipHandlers();
    void unbindUnzipHandlers();
    void chooseJob();
    void FormKeyDown(QKeyEvent *event);
    bool FormCloseQuery();
    void setDefaultNext(bool isDefault);
    void closeIfAsked();
    void followEdges();
    void SetTopMost(bool topMost);

    std::unique_ptr<Ui::KavoForm> ui;
    TNotebook *m_book = nullptr;
    TButtonRoles *m_roles = nullptr;
    TRegFile *Reg = nullptr;
    TGetAppInst GetAppInst1;
    bool m_shown = false;
    bool m_closePending = false;
    // The member being extracted: kept by the user's answer, or the engine's words for its failure.
    bool m_memberKept = false;
    // The extraction's page is drawn every few milliseconds, not for every
    // member: small members would otherwise cost a repaint each.
    TMessagePump m_extractionPump;
    // How often the compression run's page is brought up to date.
    TMessagePump m_progressPump;
    int m_majorShown = 0;
    QString m_memberProblem;
};

