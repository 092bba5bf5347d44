#pragma once

#include "platform/WorkResult.h"

#include <QString>
#include <QStringList>

// The titles installer -pkginfo prints for a flat package: the title of its
// Distribution and the titles of its choices; without either, the identifiers of the
// packages the Distribution refers to (pkg-ref), each once; for a component package
// without Distribution, the identifier in its PackageInfo. Only the table of contents
// and that one entry are read, so the cost does not grow with the payload.
class CPackageTitles
{
public:
    // False, with the reason logged, when the file is no flat package, has neither entry,
    // or its Distribution names nothing to print.
    bool Read(const QString& qsPackage, QStringList* pqslTitles);
    // The kind of the last failure: the package is refused, or a read of the system failed.
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    bool Fail(const QString& qsReason);

    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
