#include "package/CInstallScripts.h"

#include "package/PackageLayout.h"
#include "platform/LogCategories.h"

#include <QFileInfo>

using EntryType = CConfinedDir::EntryType;

bool CInstallScripts::Open(const QString& qsPkgPath, Edition edition, bool bLookDeeper)
{
    m_qsPkgPath = qsPkgPath;
    m_qsFolder.clear();
    if (!m_dir.Open(qsPkgPath)) {
        if (QFileInfo(qsPkgPath).isSymLink())
            return Fail(QStringLiteral("the product package is a symbolic link"));
        return Adopt(false);
    }

    QString qsFolder = QStringLiteral("Scripts");
    EntryType type = EntryType::Missing;
    if (!m_dir.Examine(qsFolder, &type))
        return Adopt(false);
    if (type == EntryType::Missing && bLookDeeper) {
        const QString qsProduct = edition.ProductPackage();
        if (!m_dir.Examine(qsProduct, &type))
            return Adopt(false);
        if (type == EntryType::Symlink)
            return Fail(QStringLiteral("%1 is a symbolic link").arg(qsProduct));
        if (type == EntryType::Directory) {
            qsFolder = qsProduct + QStringLiteral("/Scripts");
            if (!m_dir.Examine(qsFolder, &type))
                return Adopt(false);
        } else {
            type = EntryType::Missing;
        }
    }
    if (type == EntryType::Symlink)
        return Fail(QStringLiteral("the install-scripts folder %1 is a symbolic link").arg(qsFolder));
    if (type == EntryType::Missing)
        return Fail(QStringLiteral("there is no install-scripts folder %1").arg(qsFolder));
    if (type != EntryType::Directory)
        return Fail(QStringLiteral("the install-scripts folder %1 is not a folder").arg(qsFolder));
    m_qsFolder = qsFolder;
    return true;
}

QString CInstallScripts::Path() const
{
    return m_qsPkgPath + QLatin1Char('/') + m_qsFolder + QLatin1Char('/');
}

bool CInstallScripts::Examine(const QString& qsName, CConfinedDir::EntryType* pType)
{
    return Adopt(m_dir.Examine(Entry(qsName), pType));
}

bool CInstallScripts::Read(const QString& qsName, QByteArray* pbaContent, mode_t* pnMode)
{
    return Adopt(m_dir.ReadFile(Entry(qsName), kMaxFileSize, pbaContent, pnMode));
}

bool CInstallScripts::Add(const QString& qsName, const QByteArray& baContent, mode_t nMode)
{
    return Adopt(m_dir.WriteNewFile(Entry(qsName), baContent, nMode));
}

bool CInstallScripts::Rewrite(const QString& qsName, const QByteArray& baContent, mode_t nMode)
{
    return Adopt(m_dir.RewriteFile(Entry(qsName), baContent, nMode));
}

bool CInstallScripts::Remove(const QString& qsName)
{
    return Adopt(m_dir.RemoveFile(Entry(qsName)));
}

QString CInstallScripts::Entry(const QString& qsName) const
{
    return m_qsFolder + QLatin1Char('/') + qsName;
}

bool CInstallScripts::Fail(const QString& qsReason)
{
    m_qsError = QStringLiteral("%1 (in %2)").arg(qsReason, QFileInfo(m_qsPkgPath).fileName());
    qCWarning(lcPackage).noquote() << m_qsError;
    return false;
}

bool CInstallScripts::Adopt(bool bOk)
{
    // Success leaves an earlier reason in m_qsError, so ErrorString() is meaningful only after a
    // call returned false.
    if (!bOk)
        m_qsError = QStringLiteral("%1 (in %2)").arg(m_dir.ErrorString(), QFileInfo(m_qsPkgPath).fileName());
    return bOk;
}
