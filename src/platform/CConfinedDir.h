#pragma once

#include "platform/CScopedFd.h"
#include "platform/WorkResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <sys/types.h>

// A folder into which the content of an outside archive is written, without ever
// leaving it. Names are relative, '/'-separated paths; every path is resolved one
// component at a time from the folder's own descriptor, a component that is a symbolic
// link is refused (O_NOFOLLOW), and files and links are only ever created new
// (O_EXCL), so nothing outside the folder can be reached, whatever the archive holds.
// A failure gives its reason in ErrorString() and its kind in FailureKind(): what the
// archive asks for is refused (a name, an entry twice, a path through a link), or the
// system failed a step (a full or read-only disk, a permission).
class CConfinedDir
{
public:
    // Opens qsPath, which must be a real folder (not a link to one).
    bool Open(const QString& qsPath);

    // Splits an archive path into its components. Refused, with the reason in *pqsError
    // for the caller to report: empty paths, absolute paths, empty, "." or ".."
    // components, and more than kMaxDepth components.
    static bool SplitPath(const QString& qsPath, QStringList* pqslComponents, QString* pqsError);
    static constexpr int kMaxDepth = 128;

    // Makes the folder qsPath (and missing parents, mode 0755). An existing real folder is
    // accepted. The mode is applied by ApplyDirectoryModes, so that a read-only folder
    // can still be filled.
    bool MakeDirectory(const QString& qsPath, mode_t nMode);
    // Creates the new file qsPath with the permission bits of nMode, open for reading and
    // writing; the caller writes it.
    CScopedFd CreateFile(const QString& qsPath, mode_t nMode);
    bool MakeSymlink(const QString& qsPath, const QString& qsTarget);
    // Opens the existing regular file qsPath for reading and removes its name; the
    // content stays readable through the descriptor.
    CScopedFd TakeFile(const QString& qsPath);
    // Gives every folder made by MakeDirectory its mode, deepest first.
    bool ApplyDirectoryModes();
    // Removes everything inside the folder (named qsName in messages) through its
    // descriptor: links are removed, never followed, and folders without write or
    // search permission are opened up first. The folder itself stays.
    bool RemoveContents(const QString& qsName);

    // Work on what the folder already holds, for edits inside an expanded package. The
    // folders on the way must exist; a link is never followed, and reported as such.
    enum class EntryType
    {
        Missing,
        File,
        Directory,
        Symlink,
        Other
    };
    // What qsPath is (the link itself when it is one).
    bool Examine(const QString& qsPath, EntryType* pType);
    // Reads the regular file qsPath; a link, another kind of file or one larger than
    // nMaxSize bytes is refused. *pnMode, when given, receives its permission bits.
    bool ReadFile(const QString& qsPath, qint64 nMaxSize, QByteArray* pbaContent, mode_t* pnMode = nullptr);
    // Writes the new file qsPath with the permission bits of nMode; anything already
    // there under that name is refused.
    bool WriteNewFile(const QString& qsPath, const QByteArray& baContent, mode_t nMode);
    // Writes qsPath whole under a new name beside it and renames that over it, so a
    // failure leaves the old file as it was. Only a regular file is replaced.
    bool RewriteFile(const QString& qsPath, const QByteArray& baContent, mode_t nMode);
    // Removes the file or link qsPath; what a link points at stays.
    bool RemoveFile(const QString& qsPath);

    QString ErrorString() const { return m_qsError; }
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    // The descriptor of the folder holding the path's last component (-1 on failure),
    // making missing parents when bCreate is set; *pbaLeaf receives that component. The
    // descriptor stays owned by this object and is valid until the next call. The last
    // folder opened is kept open for the next call, since archive entries come folder by
    // folder and most share the folder of the one before.
    int OpenParent(const QString& qsPath, bool bCreate, QByteArray* pbaLeaf);
    // Opens the folder baName (qsPath) on the way to the entry qsEntry.
    CScopedFd OpenChildDirectory(int nParentFd, const QByteArray& baName, const QString& qsPath, const QString& qsEntry,
                                 bool bCreate);
    bool Fail(const QString& qsReason, WorkResult::Failure failure = WorkResult::Failure::BadInput);
    // The step qsWhat failed with nErrno.
    bool FailErrno(const QString& qsWhat, int nErrno);

    struct DirectoryMode
    {
        QString qsPath;
        mode_t nMode;
    };

    CScopedFd m_root;
    QVector<DirectoryMode> m_directoryModes;
    // Position of each folder's path in m_directoryModes.
    QHash<QString, int> m_directoryIndex;
    // The folder OpenParent opened last, and its path.
    CScopedFd m_parent;
    QString m_qsParent;
    QString m_qsError;
    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
