#pragma once

#include "platform/CXarWriter.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QTemporaryFile;

// pkgutil --flatten: packs every "Scripts" folder of a component package (the folder
// itself when it holds PackageInfo, and each folder "*.pkg" at the top that holds
// PackageInfo) into a gzip-compressed cpio archive, then writes the whole tree as a
// xar archive, Payload and Scripts stored as they are, the rest zlib-compressed. The
// archive goes to a temporary file beside the package, renamed into place only when
// complete, so a failure leaves an existing package as it was. Symbolic links are
// archived as links, never followed.
class CPackageFlattener
{
public:
    CPackageFlattener();
    ~CPackageFlattener();

    bool Flatten(const QString& qsFolder, const QString& qsPackage);

private:
    bool CollectItems(const QString& qsRoot, const QString& qsRelative, bool bComponents);
    bool AddScriptsArchive(const QString& qsFolder, const QString& qsRelative, qint64 nModified);
    bool Fail(const QString& qsReason);

    QVector<XarWriteItem> m_items;
    // The packed Scripts archives, open and unnamed: they go when the flattening ends.
    std::vector<std::unique_ptr<QTemporaryFile>> m_scriptArchives;
};
