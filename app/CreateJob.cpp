// The binding of the Create job pages' events: the list of files to add,
// the options, the new archive's name.
#include "app/ControlHooks.h"
#include "app/CreateTexts.h"
#include "app/KavoForm.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Application.h"

#include <QHeaderView>
#include <QLineEdit>

void TfrmKavo::bindCreateHandlers()
{
    OpenDialog1.Title = Texts::AddFilesTitle;
    OpenDialog1.AllowMultiSelect = true;
    SaveArchiveDialog.Title = Texts::SaveZipTitle;
    SaveArchiveDialog.Filter = Texts::ZipFilesFilter;
    SaveArchiveDialog.DefaultExt = Texts::ZipExtension;

    QTreeWidget *list3 = ui->ListView3;
    const int widths[] = {140, 120, 130, 80, 60, 50, 160};
    for (int column = 0; column < 7; ++column)
        list3->setColumnWidth(column, widths[column]);
    TControlHooks::Of(list3)->OnKeyUp = [this](int key) { ListView3KeyUp(key); };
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
    ui->lblPassSet->hide();

    connect(ui->NewZipTxt, &QComboBox::currentTextChanged, this, Guarded([this] { NewZipTxtChange(); }));
    connect(ui->btnSaveAs, &QPushButton::clicked, this, Guarded([this] { btnSaveAsClick(); }));
}

// The pages' controls outlive this object's own members while the window
// is torn down; nothing they report then may reach the handlers.
void TfrmKavo::unbindCreateHandlers()
{
    ui->TrackBar1->OnChange = nullptr;
    delete ui->ListView3->findChild<TControlHooks *>(QStringLiteral("TControlHooks"), Qt::FindDirectChildrenOnly);
    for (QObject *sender : {static_cast<QObject *>(ui->btnAddFiles), static_cast<QObject *>(ui->TabNote1),
                            static_cast<QObject *>(ui->txtPass), static_cast<QObject *>(ui->txtConfirmPass),
                            static_cast<QObject *>(ui->NewZipTxt), static_cast<QObject *>(ui->btnSaveAs)})
        QObject::disconnect(sender, nullptr, this, nullptr);
}
