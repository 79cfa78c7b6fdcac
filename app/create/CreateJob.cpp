// The binding of the Create and Update job pages' events: the list of
// files to add (with an archive's members in the Update job), the options,
// the new archive's name.
#include "app/create/CreateTexts.h"
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/KavoForm.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Application.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

void TfrmKavo::bindCreateHandlers()
{
    OpenDialog1.Title = Texts::AddFilesTitle;
    OpenDialog1.AllowMultiSelect = true;
    SaveArchiveDialog.Title = Texts::SaveZipTitle;
    SaveArchiveDialog.Filter = Texts::ZipFilesFilter;
    SaveArchiveDialog.DefaultExt = Texts::ZipExtension;

    TRecordListView *list3 = ui->ListView3;
    list3->UseLayout(TListLayout::FilesToAdd);
    const int widths[] = {140, 120, 130, 80, 60, 50, 160};
    for (int column = 0; column < 7; ++column)
        list3->setColumnWidth(column, widths[column]);
    TControlHooks *list3Hooks = TControlHooks::Of(list3);
    list3Hooks->OnKeyUp = [this](int key) { ListView3KeyUp(key); };
    list3Hooks->OnEnter = [this] { ListView3Enter(); };
    list3Hooks->OnExit = [this] { ListView3Exit(); };
    TControlHooks *viewport3 = TControlHooks::Of(list3->viewport());
    viewport3->OnMouseUp = [this](QPoint) { ListView3Click(); };
    viewport3->OnMouseDown = [this](QPoint) { ListView3MouseDown(); };
    connect(list3, &QAbstractItemView::doubleClicked, this, Guarded([this] { ListView3DblClick(); }));
    connect(list3->header(), &QHeaderView::sectionClicked, this,
            Guarded([this](int column) { ListView3ColumnClick(column); }));
    list3->header()->setSectionsClickable(true);
    MainMenu1 = new QMenu(this);
    Open4 = MainMenu1->addAction(Texts::OpenCaption, this, Guarded([this] { Open4Click(); }));
    MainMenu1->setDefaultAction(Open4);
    MainMenu1->addSeparator();
    SelectAll1 = MainMenu1->addAction(QStringLiteral("&Select All"), this, Guarded([this] { SelectAll1Click(); }));
    DeselectAll1 =
        MainMenu1->addAction(QStringLiteral("&Deselect All"), this, Guarded([this] { DeselectAll1Click(); }));
    RemoveSelected1 = MainMenu1->addAction(QStringLiteral("&Remove Selected"), this,
                                           Guarded([this] { RemoveSelected1Click(); }));
    list3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list3, &QWidget::customContextMenuRequested, this, Guarded([this, list3](const QPoint &at) {
        MainMenu1Popup();
        if (MainMenu1AutoPopup && !Busy)
            MainMenu1->exec(list3->viewport()->mapToGlobal(at));
    }));
    connect(ui->btnAddFiles, &QPushButton::clicked, this, Guarded([this] { btnAddFilesClick(); }));

    // A tab chosen by click or key on the page; the job choice also turns to
    // the first tab, while another page is shown, and must not move the focus.
    connect(ui->TabNote1, &QTabWidget::currentChanged, this, Guarded([this](int) {
        if (CurrentPage() == Page::Options)
            TabNote1Click();
    }));
    ui->TrackBar1->OnChange = [this](QObject *) { TrackBar1Change(); };
    TrackBar1Change();
    connect(ui->txtPass, &QLineEdit::textChanged, this, Guarded([this] { txtPassChange(); }));
    connect(ui->txtConfirmPass, &QLineEdit::textChanged, this, Guarded([this] { txtPassChange(); }));
    // Clicked, not toggled: loading the setting must not write it back.
    for (QRadioButton *kind : {ui->OptionAes256, ui->OptionTraditional})
        connect(kind, &QRadioButton::clicked, this, Guarded([this] { EncryptionChoiceClick(); }));
    ui->lblPassSet->hide();

    connect(ui->NewZipTxt, &QComboBox::currentTextChanged, this, Guarded([this] { NewZipTxtChange(); }));
    connect(ui->btnSaveAs, &QPushButton::clicked, this, Guarded([this] { btnSaveAsClick(); }));
}

// The pages' controls outlive this object's own members while the window
// is torn down; nothing they report then may reach the handlers.
void TfrmKavo::unbindCreateHandlers()
{
    ui->TrackBar1->OnChange = nullptr;
    for (QWidget *control : {static_cast<QWidget *>(ui->ListView3), ui->ListView3->viewport()})
        delete control->findChild<TControlHooks *>(QStringLiteral("TControlHooks"), Qt::FindDirectChildrenOnly);
    for (QObject *sender : {static_cast<QObject *>(ui->ListView3), static_cast<QObject *>(ui->ListView3->header()),
                            static_cast<QObject *>(ui->btnAddFiles), static_cast<QObject *>(ui->TabNote1),
                            static_cast<QObject *>(ui->txtPass), static_cast<QObject *>(ui->txtConfirmPass),
                            static_cast<QObject *>(ui->OptionAes256), static_cast<QObject *>(ui->OptionTraditional),
                            static_cast<QObject *>(ui->NewZipTxt), static_cast<QObject *>(ui->btnSaveAs)})
        QObject::disconnect(sender, nullptr, this, nullptr);
}
