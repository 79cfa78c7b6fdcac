#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Open and save dialogs as components that remember their folder, name and
// filter between uses; Execute() returns whether the user chose something.
struct TOpenDialog {
    QString Title;
    QString InitialDir;
    QString Filter;
    QString FileName;   // the first chosen file
    QStringList Files;  // every chosen file
    bool AllowMultiSelect = true;
    bool Execute(QWidget *owner);
};

struct TSaveDialog {
    QString Title;
    QString InitialDir;
    QString Filter;
    QString FileName;
    QString DefaultExt;
    bool Execute(QWidget *owner);
};
