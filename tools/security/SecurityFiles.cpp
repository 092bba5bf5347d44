/*
 * Reads a whole file into memory up to a byte limit, either as plain input or as private material
 * that must first pass checks on type, owner and permissions. Both readers open the file
 * themselves and end in ReadCapped, which applies the limit. On failure the reason goes to
 * qsError.
 */
#include "SecurityFiles.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads an open file to its end, refusing more than nMaxBytes bytes.
bool ReadCapped(QFile& file, qint64 nMaxBytes, QByteArray& baContent, QString& qsError)
{
    // Asking for one byte more than the limit exposes an oversized file without reading all of it:
    // with a limit of 100, a 5000-byte file yields 101 bytes and is refused, while a 100-byte file
    // passes.
    baContent = file.read(nMaxBytes + 1);
    // An empty result could also come from an empty file, which is accepted, so the error state
    // decides.
    if (file.error() != QFileDevice::NoError) {
        qsError = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    if (baContent.size() > nMaxBytes) {
        qsError = QStringLiteral("%1 is larger than %2 bytes").arg(file.fileName()).arg(nMaxBytes);
        return false;
    }
    return true;
}

} // namespace

bool ReadInputFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsError)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qsError = QStringLiteral("cannot open %1: %2").arg(qsPath, file.errorString());
        return false;
    }
    return ReadCapped(file, nMaxBytes, baContent, qsError);
}

bool ReadPrivateFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsError)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qsError = QStringLiteral("cannot open %1: %2").arg(qsPath, file.errorString());
        return false;
    }

    // The checks look at the opened file, so the name cannot be swapped between
    // the check and the read.
    struct stat st;
    if (::fstat(file.handle(), &st) != 0) {
        qsError = QStringLiteral("cannot examine %1").arg(qsPath);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        qsError = QStringLiteral("refusing %1: it is not a regular file").arg(qsPath);
        return false;
    }
    if (st.st_uid != ::getuid()) {
        qsError = QStringLiteral("refusing %1: it belongs to user %2, not to you").arg(qsPath).arg(st.st_uid);
        return false;
    }
    // 077 covers the group and other bits: 0640 & 077 is 040 and is refused, 0600 gives 0 and
    // passes.
    if ((st.st_mode & 077) != 0) {
        qsError = QStringLiteral("refusing %1: its permissions %2 are too open; an identity file "
                                 "must not be accessible by others than its owner, as ssh "
                                 "requires of private keys (chmod 600 it)")
                      .arg(qsPath, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
        return false;
    }
    return ReadCapped(file, nMaxBytes, baContent, qsError);
}
