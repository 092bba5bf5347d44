#pragma once

#include "platform/RunFolders.h"

#include <QString>

class CCliOutput;

// A package for "-" as OUT. It is built into a folder of its own in the private temporary
// folder and sent to standard output only once it is complete and checked, so a failed
// build sends nothing; the folder goes with this object, and one a killed run left
// behind goes with the next run.
class CStandardOutputPackage
{
public:
    CStandardOutputPackage() = default;
    ~CStandardOutputPackage();
    CStandardOutputPackage(const CStandardOutputPackage&) = delete;
    CStandardOutputPackage& operator=(const CStandardOutputPackage&) = delete;

    // Makes the folder; the package named qsName is to be built at Path(). False, with
    // the reason, when the folder cannot be made.
    bool Make(const QString& qsName, QString* pqsError);
    QString Path() const { return m_qsPath; }
    // Sends the package to standard output, in pieces; false, with the reason, when it
    // cannot be read or not all of it can be written.
    bool Send(CCliOutput& output, QString* pqsError) const;

private:
    CHeldFolder m_hold;
    QString m_qsFolder;
    QString m_qsPath;
};
