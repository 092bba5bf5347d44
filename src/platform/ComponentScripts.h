#pragma once

#include "platform/WorkResult.h"

#include <QString>
#include <QStringList>

class CConfinedDir;
class CInflateBudget;
class CXarReader;

// The install scripts of a flat package's component packages, as pkgutil --expand
// unpacks them: the "Scripts" entry of the package itself when it holds PackageInfo,
// and of each top-level "*.pkg" folder that holds PackageInfo.

// The paths of those Scripts entries, in the order of the table of contents.
QStringList ComponentScriptsArchives(const CXarReader& reader);

// Unpacks the archive file qsScripts, already written into target, into a folder of the
// same name (CScriptsArchive::Unpack: every entry through target's checks, the whole
// bounded by budget). False, with the reason in *pqsError and, with pFailure, its kind:
// the archive is refused, or the system failed a step.
bool UnpackScriptsArchive(CConfinedDir& target, const QString& qsScripts, CInflateBudget& budget, QString* pqsError,
                          WorkResult::Failure* pFailure = nullptr);
