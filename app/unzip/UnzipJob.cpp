// The Unzip job's components and the binding of its pages' events.
// The Update job lists its archive with the same component.
#include "app/wizard/ControlHooks.h"
#include "app/wizard/KavoForm.h"
#include "framework/Application.h"
#include "app/unzip/UnzipTexts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/EngineNotices.h"
#include "engine/UnzipFile.h"
#include "engine/ZipFile.h"
#include "framework/Dialogs.h"
#include "support/FileOperator.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>


namespace {

// Engine notices become modal boxes with only an OK button: the warning kind gets the warning icon
// and every other kind the information one.
void showEngineNotice(TEngineNoticeKind kind, const std::string &text)
{
    MessageDlg(QString::fromStdString(text),
               kind == TEngineNoticeKind::Warning ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation, mbOK, 0);
}

// Shared by CreateUnzipComponents and PrepareUnzipBlock so each call starts alike; the option sets
// are assigned whole, so a flag such as DecryptFlag added by an earlier run is dropped.
void initialUnzipSettings(TUnzipFile &unzip)
{
    unzip.IndexofItem = 0;
    unzip.Options = TUnzipFlags{TUnzipFlag::RecurseFlag};
    unzip.wUnzipSubOptions = TUnzipSubOptions{TUnzipSubOption::USO_OVERWRITE_RO, TUnzipSubOption::USO_MINORCANCEL};
}

} // namespace

// The notice hook is installed before the components exist; only UnzipFile1 gets the default
// settings here.
void TfrmKavo::CreateUnzipComponents()
{
    SetEngineNoticeHook(&showEngineNotice);
    UnzipFile1 = std::make_unique<TUnzipFile>();
    initialUnzipSettings(*UnzipFile1);
    UnzipFile2 = std::make_unique<TUnzipFile>();
    FileOp1 = std::make_unique<TFileOperator>();
    FileOp1->SetFlags({foFilesOnly, foNoConfirmMkDir});
}

// Also false before CreateUnzipComponents has run, so it can be asked at any time without touching
// a null component.
bool TfrmKavo::UnzipEngineReady() const { return UnzipFile1 && UnzipFile1->LibraryReady(); }

// Resets UnzipFile1 between calls: defaults again, ReturnCount back to zero and all five text
// parameters listed set to null, so none of the previous call's strings carries into the next.
void TfrmKavo::PrepareUnzipBlock()
{
    TUnzipFile &unzip = *UnzipFile1;
    initialUnzipSettings(unzip);
    unzip.ReturnCount = 0;
    for (TLPStr *text : {&unzip.lpszZipFile(), &unzip.lpszFileSpec(), &unzip.lpszDestination(),
                         &unzip.lpszDecryptCode(), &unzip.lpszExtProgTitle()})
        text->SetText(nullptr);
}

// Turns off what a run may have switched on, DecryptFlag in the unzip options and MV_USEMULTI in
// ZipFile1's multi-volume control, so the next job starts without either.
void TfrmKavo::ResetEngineFlagsOnFinal()
{
    UnzipFile1->Options.Exclude(TUnzipFlag::DecryptFlag);
    ZipFile1->wMultiVolControl.Exclude(TMultiVolFlag::MV_USEMULTI);
}

void TfrmKavo::bindUnzipHandlers()
{
    UnzipFile1->SetOnMajorCallback(
        [this](const char *item, int32_t percent, bool &cancel) { UnzipFile1MajorCallback(item, percent, cancel); });
    UnzipFile1->SetOnMinorCallback(
        [this](const char *item, int32_t percent, bool &cancel) { UnzipFile1MinorCallback(item, percent, cancel); });
    UnzipFile1->SetOnMessageCallback([this](uint16_t id, uint16_t type, int32_t p1, int32_t p2, const char *text1,
                                            const char *text2, int32_t &result) {
        UnzipFile1MessageCallback(id, type, p1, p2, text1, text2, result);
    });
    // UnzipFile2's handler is given only the message id, the first number and the result; the rest
    // of what the engine reports is dropped.
    UnzipFile2->SetOnMessageCallback(
        [this](uint16_t id, uint16_t, int32_t p1, int32_t, const char *, const char *, int32_t &result) {
            UnzipFile2MessageCallback(id, p1, result);
        });

    // The folder trees hide dot-folders, as the desktop's file chooser does,
    // and Ctrl+H shows them.
    for (TSystemTreeView *tree : {ui->SysTree1, ui->SysTree2}) {
        // The shortcut is scoped to the tree and its children, so Ctrl+H toggles only the tree
        // that holds the focus.
        tree->ShowHiddenDirs = false;
        auto *toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), tree, nullptr, nullptr,
                                     Qt::WidgetWithChildrenShortcut);
        connect(toggle, &QShortcut::activated, tree, Guarded([tree] { tree->ToggleHiddenDirs(); }));
    }

    // Choosing the archive.
    ui->SysTree1->OnChange = [this](TSystemTreeView *, TTreeNode *node) { SysTree1Change(node); };
    // Hooked on the viewport's mouse-up, where the tree's clicks arrive; SysTree1Click clears
    // PopGetZipAutoPopup unless Busy is set.
    TControlHooks::Of(ui->SysTree1->viewport())->OnMouseUp = [this](QPoint) { SysTree1Click(); };
    TRecordListView *list1 = ui->ListView1;
    list1->UseLayout(TListLayout::ArchiveFiles);
    list1->setColumnWidth(0, 110);
    list1->setColumnWidth(1, 75);
    list1->setColumnWidth(2, 150);
    // Any selection change, by mouse or keyboard, runs ListView1Click, which puts the chosen
    // archive's path in the box and enables Next, or disables Next when no row is chosen.
    connect(list1->selectionModel(), &QItemSelectionModel::selectionChanged, this, Guarded([this] { ListView1Click(); }));
    connect(list1, &QAbstractItemView::doubleClicked, this, Guarded([this] { ListView1DblClick(); }));
    connect(list1->header(), &QHeaderView::sectionClicked, this, Guarded([this](int column) { ListView1ColumnClick(column); }));
    // Rows arriving, as ListZipFiles appends them, set PopGetZipAutoPopup again through
    // ListView1Change.
    connect(list1->model(), &QAbstractItemModel::rowsInserted, this, Guarded([this] { ListView1Change(); }));
    list1->header()->setSectionsClickable(true);
    TControlHooks *list1Hooks = TControlHooks::Of(list1);
    list1Hooks->OnKeyUp = [this](int key) { ListView1KeyUp(key); };
    list1Hooks->OnEnter = [this] { ListView1Enter(); };
    PopGetZip = new QMenu(this);
    Open3 = PopGetZip->addAction(Texts::OpenCaption, this, Guarded([this] { Open3Click(); }));
    PopGetZip->setDefaultAction(Open3);
    Delete1 = PopGetZip->addAction(QStringLiteral("&Delete"), this, Guarded([this] { Delete1Click(); }));
    PopGetZip->addSeparator();
    Properties1 = PopGetZip->addAction(QStringLiteral("&Properties"), this, Guarded([this] { Properties1Click(); }));
    list1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list1, &QWidget::customContextMenuRequested, this, Guarded([this, list1](const QPoint &at) {
        // The menu opens only while PopGetZipAutoPopup is set and Busy is not: a plain click on
        // the tree clears the flag, and a new folder or new rows set it again.
        if (PopGetZipAutoPopup && !Busy)
            PopGetZip->exec(list1->viewport()->mapToGlobal(at));
    }));
    // With NoInsert, Enter never adds the typed text to the entries; ComboGetZipKeyUp handles
    // Enter instead.
    ui->ComboGetZip->setInsertPolicy(QComboBox::NoInsert);
    // On the box, not its line edit: the box keeps the focus and hands the
    // edit its keys without passing them through the edit's event filters.
    TControlHooks::Of(ui->ComboGetZip)->OnKeyUp = [this](int key) { ComboGetZipKeyUp(key); };
    // Choosing an entry runs ComboGetZipClick, which, for an existing folder other than the
    // current one, shows it in the tree with the tree disabled meanwhile.
    connect(ui->ComboGetZip, &QComboBox::activated, this, Guarded([this] { ComboGetZipClick(); }));
    ui->TwoWaySplitter1->OnBarPosition = [this](QObject *) { TwoWaySplitter1BarPosition(); };

    // The note: the box appears only for a note that asks for it.
    ui->CheckIAgree->hide();
    // "Final" shows the run's summary until a setup program runs instead.
    ui->lblSetupRun->hide();

    // The contents list.
    TRecordListView *list2 = ui->ListView2;
    list2->UseLayout(TListLayout::Members);
    const int widths[] = {120, 130, 110, 80, 80, 50, 120};
    for (int column = 0; column < 7; ++column)
        list2->setColumnWidth(column, widths[column]);
    TControlHooks *viewport2 = TControlHooks::Of(list2->viewport());
    viewport2->OnMouseUp = [this](QPoint at) { ListView2Click(at); };
    viewport2->OnMouseDown = [this](QPoint) { ListView2MouseDown(); };
    TControlHooks *list2Hooks = TControlHooks::Of(list2);
    list2Hooks->OnKeyUp = [this](int key) { ListView2KeyUp(key); };
    list2Hooks->OnEnter = [this] { ListView2Enter(); };
    list2Hooks->OnExit = [this] { ListView2Exit(); };
    connect(list2, &QAbstractItemView::doubleClicked, this, Guarded([this] { ListView2DblClick(); }));
    connect(list2->header(), &QHeaderView::sectionClicked, this, Guarded([this](int column) { ListView2ColumnClick(column); }));
    list2->header()->setSectionsClickable(true);
    PopupZipContents = new QMenu(this);
    Open1 = PopupZipContents->addAction(Texts::OpenCaption, this, Guarded([this] { OpenZipMember(ui->ListView2); }));
    PopupZipContents->setDefaultAction(Open1);
    PopupZipContents->addSeparator();
    PopZipContentsSelectAll =
        PopupZipContents->addAction(QStringLiteral("&Select All"), this, Guarded([this] { PopZipContentsSelectAllClick(); }));
    PopZipContentsSelectAll->setEnabled(false);
    PopZipContentsDeSelectAll = PopupZipContents->addAction(QStringLiteral("&Deselect All"), this,
                                                            Guarded([this] { PopZipContentsDeSelectAllClick(); }));
    list2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list2, &QWidget::customContextMenuRequested, this, Guarded([this, list2](const QPoint &at) {
        // PopupZipContentsPopup runs on every request, also when the flag or Busy then keeps the
        // menu shut.
        PopupZipContentsPopup();
        if (PopupZipContentsAutoPopup && !Busy)
            PopupZipContents->exec(list2->viewport()->mapToGlobal(at));
    }));

    // The password and the destination.
    connect(ui->txtZipPassword, &QLineEdit::textChanged, this, Guarded([this] { txtZipPasswordChange(); }));
    // The destination tree is bound like SysTree1: changes through OnChange, clicks on its
    // viewport's mouse-up.
    ui->SysTree2->OnChange = [this](TSystemTreeView *, TTreeNode *node) { SysTree2Change(node); };
    TControlHooks::Of(ui->SysTree2->viewport())->OnMouseUp = [this](QPoint) { SysTree2Click(); };
    // ComboDest follows ComboGetZip: no insertion, Enter handled by the key-up hook, choosing an
    // entry by ComboDestClick.
    ui->ComboDest->setInsertPolicy(QComboBox::NoInsert);
    TControlHooks::Of(ui->ComboDest)->OnKeyUp = [this](int key) { ComboDestKeyUp(key); };
    connect(ui->ComboDest, &QComboBox::activated, this, Guarded([this] { ComboDestClick(); }));
}

// The pages' controls outlive this object's own members while the window
// is torn down; nothing they report then may reach the handlers.
void TfrmKavo::unbindUnzipHandlers()
{
    // Callbacks stored on the trees and the splitter are cleared first; they are plain members,
    // not connections, so disconnecting would not reach them.
    ui->SysTree1->OnChange = nullptr;
    ui->SysTree2->OnChange = nullptr;
    ui->TwoWaySplitter1->OnBarPosition = nullptr;
    // Deleting each control's direct TControlHooks child removes its key and mouse callbacks;
    // delete on the null that findChild returns for an unhooked control does nothing.
    for (QWidget *control : {static_cast<QWidget *>(ui->SysTree1->viewport()), static_cast<QWidget *>(ui->ListView1),
                             static_cast<QWidget *>(ui->ListView2), ui->ListView2->viewport(),
                             ui->SysTree2->viewport(), static_cast<QWidget *>(ui->ComboGetZip),
                             static_cast<QWidget *>(ui->ComboDest)})
        delete control->findChild<TControlHooks *>(QStringLiteral("TControlHooks"), Qt::FindDirectChildrenOnly);
    // Disconnecting with null signal and slot drops every connection from the sender to this form,
    // the Guarded lambdas included, since they were made with this as the context.
    for (QObject *sender : {static_cast<QObject *>(ui->ListView1), static_cast<QObject *>(ui->ListView1->header()),
                            static_cast<QObject *>(ui->ListView1->model()),
                            static_cast<QObject *>(ui->ListView1->selectionModel()), static_cast<QObject *>(ui->ListView2),
                            static_cast<QObject *>(ui->ListView2->header()),
                            static_cast<QObject *>(ui->txtZipPassword), static_cast<QObject *>(ui->ComboGetZip),
                            static_cast<QObject *>(ui->ComboDest)})
        QObject::disconnect(sender, nullptr, this, nullptr);
}
