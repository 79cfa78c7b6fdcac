/*
 * Builds files and archives on disk for the tests. It writes files together with their folders,
 * makes text with a repeating pattern, and produces real archives by running the external zip
 * program over members first written under a source folder. Failures show up as gtest assertions,
 * not as return values.
 */
#include "tests/app/ArchiveMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray compressible(int size, int seed)
{
    QByteArray bytes(size, 'a');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) % 26 + 'a');
    return bytes;
}

void makeInfoZip(const QString &source, const QString &archive, const QList<Member> &members,
                 const QStringList &options)
{
    QStringList names;
    for (const Member &m : members) {
        const QString path = source + '/' + m.name;
        writeFile(path, m.content);
        if (m.readOnly)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (m.executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        names << m.name;
    }
    QProcess zip;
    zip.setWorkingDirectory(source);
    // Running zip from inside source keeps each stored name equal to Member::name. -D leaves out
    // folder entries and -X leaves out extra file attributes. The caller's options come before the
    // archive name, where zip reads them.
    zip.start("zip", QStringList{"-q", "-X", "-D"} + options + QStringList{archive} + names);
    EXPECT_TRUE(zip.waitForFinished(30000));
    EXPECT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}
