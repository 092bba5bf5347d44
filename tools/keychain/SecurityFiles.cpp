#include "keychain/SecurityFiles.h"

#include "platform/CInputFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a file of the user's that has none of the permission bits nForbidden.
// The checks look at the opened file, so the name cannot be swapped between the
// check and the read.
bool ReadOwnFile(const QString& qsPath, mode_t nForbidden, const QString& qsNeeded, qint64 nMaxBytes,
                 QByteArray& baContent, QString& qsReason)
{
    CInputFile file;
    if (!file.Open(qsPath, CInputFile::Links::Refuse)) {
        qsReason = file.Reason();
        return false;
    }
    const struct stat& status = file.Status();
    if (status.st_uid != ::getuid()) {
        qsReason = QStringLiteral("owned by user %1").arg(status.st_uid);
        return false;
    }
    if ((status.st_mode & nForbidden) != 0) {
        qsReason = QStringLiteral("open to others (mode %1, needs %2)")
                       .arg(QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')), qsNeeded);
        return false;
    }
    if (!file.ReadAll(nMaxBytes, &baContent)) {
        qsReason = file.Reason();
        return false;
    }
    return true;
}

} // namespace

bool ReadPrivateFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsReason)
{
    return ReadOwnFile(qsPath, 077, QStringLiteral("0600"), nMaxBytes, baContent, qsReason);
}

bool ReadTrustFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsReason)
{
    return ReadOwnFile(qsPath, 022, QStringLiteral("0644"), nMaxBytes, baContent, qsReason);
}
