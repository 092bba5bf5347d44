/*
 * Finds the Scripts archives by looking up entries in the reader's table: it first gathers the
 * components that hold a PackageInfo file, then keeps those with a Scripts file.
 */
#include "platform/FlatPackageLayout.h"

#include "platform/CXarReader.h"

namespace {

bool IsFile(const CXarReader& reader, const QString& qsPath)
{
    const XarEntry* pEntry = reader.Find(qsPath);
    return pEntry && pEntry->type == XarEntry::Type::File;
}

} // namespace

QStringList ComponentScriptsArchives(const CXarReader& reader)
{
    // Holds path prefixes: empty for the package itself, "a.pkg/" for a folder, so appending
    // "Scripts" gives "Scripts" or "a.pkg/Scripts".
    QStringList qslComponents;
    if (IsFile(reader, QStringLiteral("PackageInfo")))
        qslComponents << QString();
    for (const XarEntry& entry : reader.Entries()) {
        if (entry.type == XarEntry::Type::Directory && !entry.qsPath.contains(QLatin1Char('/')) &&
            entry.qsPath.endsWith(QLatin1String(".pkg")) &&
            IsFile(reader, entry.qsPath + QStringLiteral("/PackageInfo")))
            qslComponents << entry.qsPath + QLatin1Char('/');
    }
    QStringList qslArchives;
    for (const QString& qsComponent : qslComponents) {
        const QString qsScripts = qsComponent + QStringLiteral("Scripts");
        if (IsFile(reader, qsScripts))
            qslArchives << qsScripts;
    }
    return qslArchives;
}
