/*
 * Finds the Scripts archives of a flat package and turns an extracted one into a folder.
 * ComponentScriptsArchives first collects a path prefix for each component that holds a
 * PackageInfo file, then keeps those that also have a Scripts file. UnpackScriptsArchive takes
 * such a path once the file has been written into the target folder.
 */
#include "formats/ComponentScripts.h"

#include "formats/CScriptsArchive.h"
#include "formats/CXarReader.h"
#include "platform/CConfinedDir.h"

namespace {

// A missing entry does not count, nor does a folder or link of that name.
bool IsFile(const CXarReader& reader, const QString& qsPath)
{
    const XarEntry* pEntry = reader.Find(qsPath);
    return pEntry && pEntry->type == XarEntry::Type::File;
}

} // namespace

QStringList ComponentScriptsArchives(const CXarReader& reader)
{
    QStringList qslComponents;
    // The package itself has an empty prefix, which gives "Scripts" below; a folder "a.pkg" has
    // "a.pkg/", which gives "a.pkg/Scripts".
    if (IsFile(reader, QStringLiteral("PackageInfo")))
        qslComponents << QString();
    for (const XarEntry& entry : reader.Entries()) {
        if (entry.type == XarEntry::Type::Directory && !entry.qsPath.contains(QLatin1Char('/')) &&
            entry.qsPath.endsWith(QLatin1String(".pkg")) &&
            IsFile(reader, entry.qsPath + QStringLiteral("/PackageInfo")))
            qslComponents << entry.qsPath + QLatin1Char('/');
    }
    QStringList qslArchives;
    for (const QString& qsComponent : qAsConst(qslComponents)) {
        const QString qsScripts = qsComponent + QStringLiteral("Scripts");
        if (IsFile(reader, qsScripts))
            qslArchives << qsScripts;
    }
    return qslArchives;
}

bool UnpackScriptsArchive(CConfinedDir& target, const QString& qsScripts, CInflateBudget& budget, QString* pqsError,
                          WorkResult::Failure* pFailure)
{
    const auto fail = [&](const QString& qsReason, WorkResult::Failure failure) {
        *pqsError = qsReason;
        if (pFailure)
            *pFailure = failure;
        return false;
    };
    // The archive stays readable through its descriptor while its name becomes the folder.
    const CScopedFd archive = target.TakeFile(qsScripts);
    if (!archive.IsValid())
        return fail(target.ErrorString(), target.FailureKind());
    CScriptsArchive scripts;
    if (!scripts.Unpack(archive.Get(), target, qsScripts, budget))
        return fail(scripts.ErrorString(), scripts.FailureKind());
    return true;
}
