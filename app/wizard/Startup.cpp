// Bringing the window up and down: creation steps, first show, the work
// folder, the top-most band, the exception and activation hooks, closing.
#include "app/ProgramVersion.h"
#include "app/desktop/HelpWindow.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/PathText.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Anchors.h"
#include "framework/Application.h"
#include "framework/ButtonRoles.h"
#include "framework/ControlEvents.h"
#include "framework/Dialogs.h"
#include "framework/HelpContext.h"
#include "framework/Notebook.h"
#include "framework/ScreenCursor.h"
#include "platform/core/TempFolder.h"
#include "engine/UnzipFile.h"
#include "support/Email.h"
#include "engine/ZipFile.h"
#include "support/FileOperator.h"
#include "support/GetAppInst.h"
#include "support/RegFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

// The window's pictures live in this static library; Qt only
// registers such resources when asked.
static void initResources() { Q_INIT_RESOURCE(resources); }

TfrmKavo::TfrmKavo(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      ui(std::make_unique<Ui::KavoForm>())
{
    initResources();
    CommandLine = QCoreApplication::arguments().mid(1);
    ui->setupUi(this);
    ui->lblAboutProduct->setText(QStringLiteral("Kavo Wizard™ version %1").arg(ProgramVersion()));
    setObjectName(QStringLiteral("frmKavo"));
    setWindowTitle(Texts::WindowTitle);
    // The pages were laid out for this size: it is the least, and the user
    // may make the window larger (fonts here are wider than they assumed).
    setMinimumSize(size());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    followEdges();
    m_book = new TNotebook(ui->KavoBook, this);
    ui->KavoBook->setCurrentIndex(0);
    m_roles = new TButtonRoles(this);
    m_roles->SetDefault(ui->btnNext, true);
    m_roles->AddCancel(ui->btnBack);
    m_roles->AddCancel(ui->btnAbout);
    Reg = new TRegFile(nullptr);
    Email1 = std::make_unique<TEmail>();
    Email1->UseDefProfile = true;
    CreateUnzipComponents();
    CreateZipComponents();
    bindHandlers();
    nameControls();
    bindUnzipHandlers();
    bindCreateHandlers();
    FormCreate();
}

TfrmKavo::~TfrmKavo()
{
    unbindUnzipHandlers();
    unbindCreateHandlers();
    delete Reg;
}

// Where the boxes start on a first run: the program's own folder would be a
// system or build folder here, so the user's home folder.
QString TfrmKavo::FirstRunFolder() const
{
    return WithSlash(QDir::homePath());
}

void TfrmKavo::bindHandlers()
{
    m_book->OnPageChanged = [this] { KavoBookPageChanged(); };
    connect(ui->btnNext, &QPushButton::clicked, this, Guarded([this] { btnNextClick(); }));
    connect(ui->btnBack, &QPushButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    connect(ui->btnAbout, &QPushButton::clicked, this, Guarded([this] { btnAboutClick(); }));
    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->btnAboutHelp, &QPushButton::clicked, this, Guarded([this] { btnAboutHelpClick(); }));
    connect(ui->Button11, &QPushButton::clicked, this, Guarded([this] { Button11Click(); }));
    connect(ui->CheckBox1, &QCheckBox::clicked, this, Guarded([this] { CheckBox1Click(); }));

    OnDblClick(ui->UnzipOption, [this] { UnzipOptionDblClick(); });
    OnDblClick(ui->CreateArchiveOption, [this] { CreateArchiveOptionDblClick(); });
    OnDblClick(ui->UpdateArchiveOption, [this] { UpdateArchiveOptionDblClick(); });
    OnDblClick(ui->OptionRunSetup, [this] { OptionRunSetupDblClick(); });
    OnDblClick(ui->OptionViewContents, [this] { OptionViewContentsDblClick(); });
    OnClick(ui->lblRunSetup, [this] { ui->OptionRunSetup->setChecked(true); });
    OnClick(ui->Label13, [this] { ui->OptionViewContents->setChecked(true); });
    OnDblClick(ui->lblRunSetup, [this] { btnNextClick(); });
    OnDblClick(ui->Label13, [this] { btnNextClick(); });
    OnDblClick(ui->RadioYES, [this] { RadioYESDblClick(); });
    OnDblClick(ui->RadioNO, [this] { RadioNODblClick(); });
    OnDblClick(ui->OptionGoToFolder, [this] { OptionGoToFolderDblClick(); });
    OnDblClick(ui->OptionAnotherZipWiz, [this] { OptionAnotherZipWizDblClick(); });
    OnDblClick(ui->OptionEmail, [this] { OptionEmailDblClick(); });
    OnDblClick(ui->OptionExit, [this] { OptionExitDblClick(); });
    OnClick(ui->lblExplorer, [this] { lblExplorerClick(); });
    OnClick(ui->lblAboutInternet, [this] { lblAboutInternetClick(); });
    OnClick(ui->lblAboutEmail, [this] { lblAboutEmailClick(); });
    ui->lblAboutInternet->setText(Texts::MakerWebPage);
    ui->lblAboutEmail->setText(Texts::MakerMailAddress);

    // Help topics: every page its own, the notebook 1, the About button 19.
    SetHelpContext(ui->KavoBook, 1);
    for (int i = 0; i < m_book->PageCount(); ++i)
        SetHelpContext(ui->KavoBook->widget(i), PageHelpTopic(m_book->PageName(i)));
    SetHelpContext(ui->btnAbout, 19);

    ui->KavoBook->setMouseTracking(true);
    ui->Button11->setMouseTracking(true);
    ui->KavoBook->installEventFilter(this);
    ui->Button11->installEventFilter(this);
    qApp->installEventFilter(this);
}

bool TfrmKavo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == ui->Button11)
            Screen::SetCursor(crAppStart);
        else if (watched == ui->KavoBook && CurrentPage() == Page::ZipProgress)
            Screen::SetCursor(crHourGlass);
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != this || widget != QApplication::focusWidget() || widget == this)
            return false;
        // F1 on a control: the nearest help topic outwards through its parents.
        if (const int context = NearestHelpContext(widget)) {
            DropStayOnTop();
            Application().HelpContext(context);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmKavo::FormCreate()
{
    Application().HelpFile = THelpWindow::HelpFolder();
    Application().OnException = [this](std::exception_ptr error) { KavoException(error); };
    Application().OnActivate = [this] { AppActivate(); };
    Application().OnHelp = [](int command, int data) { return THelpWindow::Command(command, data); };
    try {
        LoadSettings();
        LoadWindowSize();
        PrepareTempDir();
        CheckZipAssociation();
        AboutReturnPage.reset();
        LoadStayOnTopSetting();
        SetUpEmailOption();
        ui->PicHolder->move(10, ui->PicHolder->y());
        ui->btnNext->setEnabled(true);
        ui->btnBack->setEnabled(false);
        LoadLinkCursor();
        State.FileTypeCount = 0;
    } catch (...) {
        // The remaining creation steps are skipped; the window stays usable.
        Application().HandleException(std::current_exception());
    }
}

void TfrmKavo::LoadSettings()
{
    try {
        bool ok = false;
        const int position = ReadSetting("SplitterPOS1").toInt(&ok);
        if (ok) {
            ui->TwoWaySplitter1->SetBarPosition(position);
        } else {
            ui->TwoWaySplitter1->SetBarPosition(45);
            WriteSetting("SplitterPOS1", "45");
        }
    } catch (const ERegFileError &) {
    }
    try {
        const QString dest = ReadSetting("DestFolderDir");
        ui->ComboDest->LoadHistory();
        ui->ComboDest->setEditText(dest.isEmpty() ? FirstRunFolder() : dest);
    } catch (const ERegFileError &) {
        ui->ComboDest->setEditText(QString());
    }
    try {
        const QString folder = ReadSetting("NewZipDir");
        if (!folder.isEmpty())
            SaveArchiveDialog.InitialDir = folder;
    } catch (const ERegFileError &) {
        SaveArchiveDialog.InitialDir.clear();
    }
    // AES-256 unless the user chose the traditional kind the last time.
    try {
        const bool traditional = ReadSetting("Encryption") == QLatin1String(kTraditionalSetting);
        (traditional ? ui->OptionTraditional : ui->OptionAes256)->setChecked(true);
    } catch (const ERegFileError &) {
        ui->OptionAes256->setChecked(true);
    }
    try {
        InitialZipFolder.clear();
        InitialZipFolder = ReadSetting("GetZipDir");
        // The first choice of an archive starts there too, not in an empty list.
        if (InitialZipFolder.isEmpty())
            InitialZipFolder = FirstRunFolder();
        ui->ComboGetZip->setEditText(InitialZipFolder);
    } catch (const ERegFileError &) {
        ui->ComboGetZip->setEditText(QString());
    }
}

// The work folder is private to the user (never a link, never someone
// else's), and is emptied only when no other copy may be using it.
void TfrmKavo::PrepareTempDir()
{
    const std::string temp = kavo::platform::GetTempFolder();
    const std::string work = kavo::platform::PrivateWorkFolder(temp);  // empty when none can be made
    if (work.empty()) {
        ShowMessageBox(Texts::TempDirCaption, Texts::TempDirText);
        State.TempDir = QString::fromStdString(temp) + "/~kavo~/";
        return;
    }
    State.TempDir = QString::fromStdString(work);
    if (!State.TempDir.endsWith('/'))
        State.TempDir += '/';
    if (!GetAppInst1.PrevInstance()) {
        QDir dir(State.TempDir);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    }
}

void TfrmKavo::LoadStayOnTopSetting()
{
    bool ok = false;
    int value = ReadSetting("Float").toInt(&ok);
    if (!ok) {
        WriteSetting("Float", "0");
        value = 0;
    }
    if (value == 0) {
        DropStayOnTop();
    } else if (value == 1) {
        ApplyStayOnTop();
        ui->CheckBox1->setChecked(true);
        CheckBox1Click();
    } else {
        DropStayOnTop();
        ui->CheckBox1->setChecked(false);
    }
}

void TfrmKavo::LoadLinkCursor()
{
    const QCursor hand = Screen::CursorShape(crLinkHand);
    for (QWidget *label : {static_cast<QWidget *>(ui->lblExplorer), static_cast<QWidget *>(ui->lblAboutInternet),
                           static_cast<QWidget *>(ui->lblAboutEmail)})
        label->setCursor(hand);
}

bool TfrmKavo::IsTopMost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TfrmKavo::SetTopMost(bool topMost)
{
    if (IsTopMost() == topMost)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (visible)
        show();  // changing window flags hides the window
}

void TfrmKavo::ApplyStayOnTop()
{
    if (ui->CheckBox1->isChecked())
        SetTopMost(true);
}

void TfrmKavo::DropStayOnTop() { SetTopMost(false); }

// Whatever a handler throws ends here and is shown; the wizard stays where
// it stood and usable. Busy was let go by the scopes the error unwound.
void TfrmKavo::KavoException(std::exception_ptr error)
{
    DropStayOnTop();
    Screen::SetCursor(crDefault);
    QString text = Texts::UnexpectedError;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        if (*e.what())
            text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    MessageDlg(text, TMsgDlgType::mtError, mbOK, 0);
    ApplyStayOnTop();
}

void TfrmKavo::AppActivate() { ApplyStayOnTop(); }

void TfrmKavo::CheckBox1Click()
{
    const bool checked = ui->CheckBox1->isChecked();
    WriteSetting("Float", checked ? "1" : "0");
    SetTopMost(checked);
}

void TfrmKavo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmKavo::FormShow()
{
    State.WindowTitle = Application().Title.isEmpty() ? Texts::WindowTitle : Application().Title;
    setWindowTitle(State.WindowTitle);
    // Names given relative to where the program was started are found there,
    // before the start page makes the work folder the current one.
    const QDir launchFolder = QDir::current();
    QStringList arguments = CommandLine;
    for (QString &argument : arguments)
        if (QDir::isRelativePath(argument) && QFileInfo::exists(launchFolder.filePath(argument)))
            argument = QDir::cleanPath(launchFolder.absoluteFilePath(argument));
    GoToPage(Page::Startup);
    ProcessCommandLine(arguments);
    // Files collected from the command line are still there after the question.
    AssociateReturnPage = CurrentPage() == Page::AddToZip ? Page::AddToZip : Page::Startup;
    if (!State.ZipAssociated)
        GoToPage(Page::Associate);
}

bool TfrmKavo::FormCloseQuery()
{
    State.FilesToAdd.clear();
    return true;
}

void TfrmKavo::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    if (Busy) {
        // A run is inside a Next step: stop it, and close once it has let go.
        m_closePending = true;
        State.CancelPressed = true;
        State.RunAborted = true;
        event->ignore();
        return;
    }
    WriteSetting("WindowSize", QStringLiteral("%1x%2").arg(width()).arg(height()));
    event->accept();
}

// Every container the pages place controls in by hand follows the window.
void TfrmKavo::followEdges()
{
    constexpr Qt::Edges all = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
    TAnchors::FollowEdges(this)
        ->Follow(ui->KavoBook, all)
        ->Follow(ui->PicHolder, Qt::LeftEdge | Qt::TopEdge)
        ->Follow(ui->PnlButtons, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    // Back and Next stay beside Cancel.
    TAnchors::FollowEdges(ui->PnlButtons)
        ->Follow(ui->btnBack, Qt::RightEdge | Qt::BottomEdge)
        ->Follow(ui->btnNext, Qt::RightEdge | Qt::BottomEdge);
    // The pages take the notebook's size only once it is laid out; their
    // controls follow from that size. (The option tabs hold small controls
    // at their top, which have nothing to follow.)
    for (int i = 0; i < ui->KavoBook->count(); ++i) {
        ui->KavoBook->widget(i)->setGeometry(ui->KavoBook->contentsRect());
        TAnchors::FollowEdges(ui->KavoBook->widget(i));
    }
    for (QWidget *panel : {static_cast<QWidget *>(ui->pnlPassword), static_cast<QWidget *>(ui->pnlZipInfo)})
        TAnchors::FollowEdges(panel);
}

// The size the user left the window at, never below the least.
void TfrmKavo::LoadWindowSize()
{
    const QStringList parts = ReadSetting("WindowSize").split('x');
    if (parts.size() != 2)
        return;
    bool okWidth = false, okHeight = false;
    const int w = parts[0].toInt(&okWidth), h = parts[1].toInt(&okHeight);
    if (okWidth && okHeight)
        resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
}
