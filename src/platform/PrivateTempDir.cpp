#include "platform/PrivateTempDir.h"

#include "platform/LogCategories.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString Refuse(const QString& qsReason, QString* pqsError)
{
    qCWarning(lcPlatform).noquote() << qsReason;
    if (pqsError)
        *pqsError = qsReason;
    return QString();
}

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

} // namespace

QString PrivateTempDir(QString* pqsError)
{
    // QDir::tempPath() is canonical (TMPDIR, else the system default) and empty when that
    // folder does not exist; without this check the folder would be made at the root.
    const QString qsTempRoot = QDir::tempPath();
    if (!QDir::isAbsolutePath(qsTempRoot))
        return Refuse(QStringLiteral("There is no usable system temporary folder (TMPDIR is \"%1\")")
                          .arg(qEnvironmentVariable("TMPDIR")),
                      pqsError);

    const uid_t uid = ::getuid();
    const QString qsPath = qsTempRoot + QStringLiteral("/orvex-customization-") + QString::number(uid);
    const QByteArray baPath = QFile::encodeName(qsPath);

    // mkdir() creates the folder with its final permissions in one step, so there is
    // no moment in which others could open it. When it already exists (made earlier,
    // by a parallel run, or planted by someone else) the checks below decide.
    if (::mkdir(baPath.constData(), 0700) == 0) {
        qCDebug(lcPlatform).noquote() << "Created the private temporary folder" << qsPath;
    } else {
        const int nErrno = errno;
        if (nErrno != EEXIST)
            return Refuse(
                QStringLiteral("Cannot create the private temporary folder %1: %2").arg(qsPath, ErrnoText(nErrno)),
                pqsError);
    }

    // lstat() looks at the name itself: a symbolic link is refused even when it points
    // at a suitable folder, since whoever planted it can point it elsewhere later.
    struct stat st;
    if (::lstat(baPath.constData(), &st) != 0) {
        const int nErrno = errno;
        return Refuse(
            QStringLiteral("Cannot examine the private temporary folder %1: %2").arg(qsPath, ErrnoText(nErrno)),
            pqsError);
    }
    if (S_ISLNK(st.st_mode))
        return Refuse(QStringLiteral("The private temporary folder %1 is a symbolic link").arg(qsPath), pqsError);
    if (!S_ISDIR(st.st_mode))
        return Refuse(QStringLiteral("The private temporary folder %1 is not a folder").arg(qsPath), pqsError);
    if (st.st_uid != uid)
        return Refuse(QStringLiteral("The private temporary folder %1 belongs to user %2, not %3")
                          .arg(qsPath, QString::number(st.st_uid), QString::number(uid)),
                      pqsError);
    // A folder that others could open is refused, not repaired with chmod(): while it
    // was open, others may have placed files or links in it that would stay there.
    if ((st.st_mode & 077) != 0)
        return Refuse(QStringLiteral("The private temporary folder %1 is open to other users "
                                     "(mode %2); remove it or restrict it to mode 0700")
                          .arg(qsPath, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))),
                      pqsError);

    return qsPath;
}
