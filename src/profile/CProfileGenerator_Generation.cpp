#include "profile/CProfileGenerator.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "profile/OrvexPDFConfigGenerator.h"

#include <QFileInfo>

bool CProfileGenerator::CreateProfile(const EditorXmlData& data, const QString& path, bool bIsEditor)
{
    if (path.isEmpty()) {
        qCWarning(lcProfile).noquote() << "CreateProfile: no file path given";
        return false;
    }

    const QString qsProfile = OrvexPDFConfigGenerator::generateProfile(data, bIsEditor);
    if (qsProfile.isEmpty()) {
        qCWarning(lcProfile).noquote() << "generateConfig failure!";
        return false;
    }

    const QString qsAbsolutePath = QFileInfo(path).absoluteFilePath();
    qCDebug(lcProfile).noquote() << "configData : " + qsProfile;
    qCDebug(lcProfile).noquote() << "Absolute path:" + qsAbsolutePath;

    // Written to a temporary file beside the target and renamed over it only when
    // complete, so a full disk reports failure and leaves an earlier profile as it was.
    QString qsError;
    const WriteResult result = WriteFileAtomically(path, qsProfile.toUtf8(), &qsError);
    if (result == WriteResult::OpenFailed) {
        qCWarning(lcProfile).noquote() << "can not access filepath : " + qsAbsolutePath;
        return false;
    }
    if (result != WriteResult::Written) {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("can not write profile : %1 (%2)").arg(qsAbsolutePath, qsError);
        return false;
    }

    qCDebug(lcProfile).noquote() << QStringLiteral("profile generated successfully \uFF1A%1...").arg(qsAbsolutePath);
    return true;
}
