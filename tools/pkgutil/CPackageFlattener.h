#pragma once

#include "formats/CXarWriter.h"
#include "platform/WorkResult.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QTemporaryFile;

// pkgutil --flatten: packs every "Scripts" folder of a component package (the folder
// itself when it holds PackageInfo, and each folder "*.pkg" at the top that holds
// PackageInfo) into a gzip-compressed cpio archive, then writes the whole tree as a
// xar archive, Payload and Scripts stored as they are, the rest zlib-compressed. The
// archive goes to a COutputFile beside the package, renamed into place only when
// complete, so a failure leaves an existing package as it was, and only a regular file is
// replaced. Symbolic links are archived as links, never followed. The reason of a failure
// is logged; its kind is FailureKind(): the folder or the output is refused (something in
// the tree that is no file, folder or link; an output that is no regular file), or the
// system failed a step.
class CPackageFlattener
{
public:
    CPackageFlattener();
    ~CPackageFlattener();

    bool Flatten(const QString& qsFolder, const QString& qsPackage);
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    bool CollectItems(const QString& qsRoot, const QString& qsRelative, bool bComponents);
    bool AddScriptsArchive(const QString& qsFolder, const QString& qsRelative, qint64 nModified);
    bool Fail(const QString& qsReason, WorkResult::Failure failure = WorkResult::Failure::WorkFailed);

    QVector<XarWriteItem> m_items;
    // The packed Scripts archives, open and unnamed: they go when the flattening ends.
    std::vector<std::unique_ptr<QTemporaryFile>> m_scriptArchives;
    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
