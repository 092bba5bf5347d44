#pragma once

#include "platform/CScopedFd.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// A file from outside, opened for reading without surprises. The open never blocks
// (O_NONBLOCK: a fifo or a device in place of the file cannot hang the reader), a
// symbolic link is refused where the caller asks for that (O_NOFOLLOW), and only a
// regular file is accepted, judged on the opened descriptor, so the name cannot be
// swapped between the check and the read. Reading is bounded and sized by the file.
class CInputFile
{
public:
    enum class Links
    {
        Follow,
        Refuse
    };

    bool Open(const QString& qsPath, Links links);
    // The status of the opened file.
    const struct stat& Status() const { return m_status; }
    // The whole file; refused when it holds more than nMaxBytes. The memory taken
    // follows the file's size, not the bound.
    bool ReadAll(qint64 nMaxBytes, QByteArray* pbaContent);
    // The next nSize bytes into pData; false when the file ends before or a read fails.
    bool ReadExactly(char* pData, qint64 nSize);

    // Why the last step failed, without the path ("not a regular file"), and the
    // same after the path ("/x/fifo: not a regular file").
    QString Reason() const { return m_qsReason; }
    QString ErrorString() const { return m_qsPath + QStringLiteral(": ") + m_qsReason; }

private:
    bool Fail(const QString& qsReason);

    CScopedFd m_fd;
    QString m_qsPath;
    struct stat m_status = {};
    QString m_qsReason;
};

// The reason every reader gives for an input file of no bytes: "the file is empty".
QString EmptyFileReason();

// Opens qsPath with CInputFile and reads it whole; false with ErrorString() in *pqsError.
bool ReadInputFile(const QString& qsPath, CInputFile::Links links, qint64 nMaxBytes, QByteArray* pbaContent,
                   QString* pqsError);
