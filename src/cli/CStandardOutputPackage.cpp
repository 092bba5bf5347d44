/*
 * Make creates the folder and holds it, the caller builds the package at Path(), and Send copies
 * that file to the output; the calls need that order. m_qsFolder stays empty until the folder
 * exists, which tells the destructor whether there is anything to remove.
 */
#include "cli/CStandardOutputPackage.h"

#include "cli/CCliOutput.h"
#include "platform/FileOperations.h"
#include "platform/PrivateTempDir.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

const QString kFolderPrefix = QStringLiteral("stdout-");

} // namespace

CStandardOutputPackage::~CStandardOutputPackage()
{
    if (!m_qsFolder.isEmpty())
        RemoveTree(m_qsFolder);
}

bool CStandardOutputPackage::Make(const QString& qsName, QString* pqsError)
{
    const QString qsTempDir = PrivateTempDir(pqsError);
    if (qsTempDir.isEmpty())
        return false;
    // Runs before the new folder is made and finds the old ones by the prefix, so the name
    // template below has to start with the same one.
    RemoveLeftoverFolders(qsTempDir, kFolderPrefix);
    QTemporaryDir folder(qsTempDir + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        *pqsError = QStringLiteral("cannot make a folder in %1: %2").arg(qsTempDir, folder.errorString());
        return false;
    }
    // Otherwise QTemporaryDir would delete the folder when this function returns; from here on the
    // destructor of this class removes it.
    folder.setAutoRemove(false);
    m_qsFolder = folder.path();
    m_hold.Hold(m_qsFolder);
    m_qsPath = folder.filePath(qsName);
    return true;
}

bool CStandardOutputPackage::Send(CCliOutput& output, QString* pqsError) const
{
    QFile package(m_qsPath);
    if (!package.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *pqsError = QStringLiteral("cannot read the package built: %1").arg(package.errorString());
        return false;
    }
    // One block of 1 << 20 bytes, or 1,048,576, serves for the whole file, so memory does not grow
    // with the package. A failure midway cannot take back the blocks already sent.
    std::vector<char> buffer(1 << 20);
    while (true) {
        const qint64 nRead = package.read(buffer.data(), qint64(buffer.size()));
        if (nRead < 0) {
            *pqsError = QStringLiteral("cannot read the package built: %1").arg(package.errorString());
            return false;
        }
        if (nRead == 0)
            return true;
        if (!output.WriteOutput(buffer.data(), nRead, pqsError))
            return false;
    }
}
