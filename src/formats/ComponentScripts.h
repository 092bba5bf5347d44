#pragma once

#include "platform/WorkResult.h"

#include <QString>
#include <QStringList>

class CConfinedDir;
class CInflateBudget;
class CXarReader;

// A flat package is a xar archive (CXarReader.h) whose entries are either a product
// archive: Distribution (the installer script with the title, the choices and the
// references to the component packages), Resources/ and one folder "<name>.pkg" for each
// component package; or one component package at the top. A component package holds
// PackageInfo (its identifier, version and install location), Bom (the list of the
// files it installs), Payload (those files, as an archive this tool never unpacks) and
// Scripts (its install scripts, a gzip-compressed cpio archive: CScriptsArchive.h).
//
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
