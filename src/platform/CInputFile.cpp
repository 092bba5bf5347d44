/*
 * Reads files with the checks made on the open descriptor and, in ReadAll, a size bound given by
 * the caller. Open has to succeed first: it stores the descriptor and its status, from which
 * ReadAll sizes its buffer. ReadAll and ReadExactly advance the same file position, so a read
 * continues where the one before it stopped. A failing step leaves its reason in m_qsReason
 * through Fail.
 */
#include "platform/CInputFile.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>

namespace {

// How much a read grows the buffer past the size the file had when it was opened.
constexpr qint64 kGrowthStep = qint64(64) * 1024;

} // namespace

bool CInputFile::Open(const QString& qsPath, Links links)
{
    m_qsPath = qsPath;
    m_qsReason.clear();
    int nFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse)
        nFlags |= O_NOFOLLOW;
    m_fd.Reset(::open(QFile::encodeName(qsPath).constData(), nFlags));
    if (!m_fd.IsValid()) {
        // With O_NOFOLLOW, ELOOP is how open reports a link as the last component. When links are
        // followed it means too many of them, and the general message applies.
        if (errno == ELOOP && links == Links::Refuse)
            return Fail(QStringLiteral("a symbolic link"));
        return Fail(QStringLiteral("cannot open: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::fstat(m_fd.Get(), &m_status) != 0)
        return Fail(QStringLiteral("cannot examine: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(m_status.st_mode))
        return Fail(QStringLiteral("not a regular file"));
    return true;
}

bool CInputFile::ReadAll(qint64 nMaxBytes, QByteArray* pbaContent)
{
    // The buffer can grow to nMaxBytes + 1, which has to fit the int that sizes it.
    Q_ASSERT(nMaxBytes < INT_MAX);
    if (!m_fd.IsValid())
        return Fail(QStringLiteral("not open"));
    const QString qsTooLarge = QStringLiteral("larger than %1 bytes").arg(nMaxBytes);
    if (m_status.st_size > nMaxBytes)
        return Fail(qsTooLarge);

    // A file that grows while it is read is followed up to one byte past the bound.
    QByteArray baContent(int(m_status.st_size), Qt::Uninitialized);
    qint64 nRead = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, so it is grown and read again until
        // read returns 0. With a bound of 100 and a file of 100 bytes it grows to 101: a read of 0
        // accepts the file, while one more byte makes nRead 101 and refuses it.
        if (nRead == baContent.size()) {
            if (nRead > nMaxBytes)
                return Fail(qsTooLarge);
            baContent.resize(int(qMin(nRead + kGrowthStep, nMaxBytes + 1)));
        }
        const ssize_t nChunk = ::read(m_fd.Get(), baContent.data() + nRead, size_t(baContent.size() - nRead));
        if (nChunk < 0) {
            if (errno == EINTR)
                continue;
            return Fail(QStringLiteral("cannot read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (nChunk == 0)
            break;
        nRead += nChunk;
    }
    if (nRead > nMaxBytes)
        return Fail(qsTooLarge);
    baContent.truncate(int(nRead));
    *pbaContent = baContent;
    return true;
}

bool CInputFile::ReadExactly(char* pData, qint64 nSize)
{
    // A read may return fewer bytes than asked for, so the loop goes on until nSize reaches 0.
    while (nSize > 0) {
        const ssize_t nChunk = ::read(m_fd.Get(), pData, size_t(nSize));
        if (nChunk < 0 && errno == EINTR)
            continue;
        if (nChunk < 0)
            return Fail(QStringLiteral("cannot read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (nChunk == 0)
            return Fail(QStringLiteral("shorter than it was"));
        pData += nChunk;
        nSize -= nChunk;
    }
    return true;
}

bool CInputFile::Fail(const QString& qsReason)
{
    m_qsReason = qsReason;
    return false;
}

bool ReadInputFile(const QString& qsPath, CInputFile::Links links, qint64 nMaxBytes, QByteArray* pbaContent,
                   QString* pqsError)
{
    CInputFile file;
    if (file.Open(qsPath, links) && file.ReadAll(nMaxBytes, pbaContent))
        return true;
    if (pqsError)
        *pqsError = file.ErrorString();
    return false;
}

QString EmptyFileReason()
{
    return QStringLiteral("the file is empty");
}
