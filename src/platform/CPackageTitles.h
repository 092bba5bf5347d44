#pragma once

#include <QString>
#include <QStringList>

// The titles installer -pkginfo prints for a flat package: the title of its
// Distribution and the titles of its choices, or, for a component package without
// Distribution, the identifier in its PackageInfo. Only the table of contents and that
// one entry are read, so the cost does not grow with the payload.
class CPackageTitles
{
public:
    // False, with the reason logged, when the file is no flat package or has neither entry.
    bool Read(const QString& qsPackage, QStringList* pqslTitles);

private:
    bool Fail(const QString& qsReason);
};
