#pragma once

#include "platform/CConfinedDir.h"
#include "settings/Edition.h"

#include <QByteArray>
#include <QString>

// The install-scripts folder of an expanded product package, reached and changed without
// following a link: the product package, its Scripts folder and every file read, written
// or removed there must be the real thing, so nothing outside the package is read or
// changed, whatever links the package holds. Names are relative to the Scripts folder;
// every failure says why in ErrorString().
class CInstallScripts
{
public:
    // Opens qsPkgPath/Scripts or, with bLookDeeper and when qsPkgPath holds no Scripts,
    // the Scripts folder of the edition's product package one level below qsPkgPath (for
    // a caller that passes the whole expanded tree).
    bool Open(const QString& qsPkgPath, Edition edition, bool bLookDeeper);
    // The folder's path, for the log.
    QString Path() const;

    bool Examine(const QString& qsName, CConfinedDir::EntryType* pType);
    // Reads a regular file of the folder, of at most kMaxFileSize bytes.
    bool Read(const QString& qsName, QByteArray* pbaContent, mode_t* pnMode = nullptr);
    // Adds a new file; an entry of that name already there is refused.
    bool Add(const QString& qsName, const QByteArray& baContent, mode_t nMode);
    // Replaces a regular file by a whole new one.
    bool Rewrite(const QString& qsName, const QByteArray& baContent, mode_t nMode);
    bool Remove(const QString& qsName);

    // Vendor install scripts are a few kilobytes; this bounds what one read may take.
    static constexpr qint64 kMaxFileSize = qint64(16) * 1024 * 1024;

    QString ErrorString() const { return m_qsError; }

private:
    QString Entry(const QString& qsName) const;
    bool Fail(const QString& qsReason);
    // Takes on the reason of a failed call of m_dir, which has logged it already.
    bool Adopt(bool bOk);

    CConfinedDir m_dir;
    QString m_qsPkgPath;
    QString m_qsFolder; // relative to m_qsPkgPath
    QString m_qsError;
};
