#pragma once
// Real archives for the wizard's tests, made by Info-ZIP zip.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct Member {
    QString name;
    QByteArray content;
    bool readOnly = false;
    bool executable = false;
};

// Writes a file, making its folders.
void writeFile(const QString &path, const QByteArray &content);
// A file's bytes, or "<missing>".
QByteArray readAll(const QString &path);
// Text that deflates well.
QByteArray compressible(int size, int seed);

// Writes the members under `source` and zips them, in their order, into
// `archive` with zip's extra `options` (e.g. -P for a password).
void makeInfoZip(const QString &source, const QString &archive, const QList<Member> &members,
                 const QStringList &options = {});
