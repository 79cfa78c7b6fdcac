#include "app/create/NewArchive.h"

#include "app/wizard/PathText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A name in the target's folder that nothing has; hidden, and recognisable
// as ours should a crash leave it behind.
QString unusedNameBeside(const QString &target, const char *kind)
{
    const QString folder = FolderPart(target);
    for (;;) {
        const QString name = QStringLiteral(".%1.kavo-%2-%3")
                                 .arg(NamePart(target), QLatin1String(kind))
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(folder + name) && !QFileInfo(folder + name).isSymLink())
            return folder + name;
    }
}

bool renameOver(const QString &from, const QString &to, QString &error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

TNewArchive::TNewArchive(const QString &target, bool inPlace) : m_target(target), m_inPlace(inPlace)
{
    // An archive reached through a link is replaced where it lies; the link stays.
    const QFileInfo info(target);
    if (info.isSymLink() && info.exists())
        m_target = info.canonicalFilePath();
    m_work = inPlace ? m_target : unusedNameBeside(m_target, "new");
}

TNewArchive::~TNewArchive()
{
    if (!m_done)
        Discard();
}

bool TNewArchive::Prepare()
{
    if (!m_inPlace || !QFileInfo::exists(m_target))
        return true;
    const QString aside = unusedNameBeside(m_target, "old");
    if (!renameOver(m_target, aside, m_error))
        return false;
    m_setAside = aside;
    return true;
}

bool TNewArchive::Commit()
{
    m_done = true;
    if (m_inPlace) {
        if (!m_setAside.isEmpty())
            QFile::remove(m_setAside);
        return true;
    }
    // The new file keeps what the old one allowed, and stays the user's to change.
    if (QFileInfo::exists(m_target))
        QFile::setPermissions(m_work, QFile::permissions(m_target) | QFileDevice::WriteOwner);
    if (renameOver(m_work, m_target, m_error))
        return true;
    QFile::remove(m_work);
    return false;
}

void TNewArchive::Discard()
{
    m_done = true;
    if (!m_inPlace) {
        QFile::remove(m_work);
        return;
    }
    // Without an old file the run's disks stay as they are: they hold what
    // was finished, and the summary says what.
    if (m_setAside.isEmpty() || !QFileInfo::exists(m_setAside))
        return;
    QFile::remove(m_target);
    renameOver(m_setAside, m_target, m_error);
}
