#include "profile/CProfileGenerator.h"

#include "platform/LogCategories.h"
#include "profile/OrvexPDFConfigGenerator.h"

#include <QFileInfo>
#include <QSaveFile>

bool CProfileGenerator::CreateProfile(const EditorXmlData& data, const QString& path, bool bIsEditor)
{
    if (path.isEmpty())
    {
        qCWarning(lcProfile).noquote() << "CreateProfile: no file path given";
        return false;
    }

    const QString qsProfile = OrvexPDFConfigGenerator::generateProfile(data, bIsEditor);
    if (qsProfile.isEmpty())
    {
        qCWarning(lcProfile).noquote() << "generateConfig failure!";
        return false;
    }

    const QString qsAbsolutePath = QFileInfo(path).absoluteFilePath();
    qCDebug(lcProfile).noquote() << "configData : " + qsProfile;
    qCDebug(lcProfile).noquote() << "Absolute path:" + qsAbsolutePath;

    // Written to a temporary file beside the target and renamed over it only when
    // complete, so a full disk or another write error reports failure and leaves
    // any earlier profile as it was instead of a truncated one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    {
        qCWarning(lcProfile).noquote() << "can not access filepath : " + qsAbsolutePath;
        return false;
    }
    // QSaveFile::commit() does not notice a short write (Qt 5.15 then renames the
    // truncated file into place), so the write and the flush are checked first; an
    // uncommitted QSaveFile removes its temporary file.
    const QByteArray baProfile = qsProfile.toUtf8();
    if (file.write(baProfile) != baProfile.size() || !file.flush())
    {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("can not write profile : %1 (only part of it could be written)").arg(qsAbsolutePath);
        return false;
    }
    if (!file.commit())
    {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("can not write profile : %1 (%2)").arg(qsAbsolutePath, file.errorString());
        return false;
    }

    qCDebug(lcProfile).noquote() << QStringLiteral("profile generated successfully \uFF1A%1...").arg(qsAbsolutePath);
    return true;
}
