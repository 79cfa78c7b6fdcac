#include "app/KavoForm.h"

#include "framework/Application.h"
#include "support/GetAppInst.h"

int main(int argc, char **argv)
{
    // Before anything else: whether another copy was running at our start.
    DetectPreviousInstance(argv[0]);
    KavoApplication app(argc, argv);
    Application().Title = QStringLiteral("Kavo Wizard");
    QApplication::setApplicationDisplayName(Application().Title);
    QApplication::setDesktopFileName(QStringLiteral("kavo32"));
    TfrmKavo frmKavo;
    frmKavo.show();
    return app.exec();
}
