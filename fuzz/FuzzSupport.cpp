/*
 * Gives the fuzz targets a quiet process, a private work folder and checks that abort with a
 * reason. For archives, CExpansionArea records what lies beside the expansion folder and compares
 * it again after each expansion. For imports, StartImport fills the global settings model and
 * takes a snapshot, against which CheckModelUnchanged compares after a failure;
 * WriteAndReadBothForms writes the model out and reads it back. The model and the snapshot are
 * shared by the whole process, so StartImport has to come before the import under test.
 */
#include "FuzzSupport.h"

#include "formats/CPropertyList.h"
#include "platform/FileOperations.h"
#include "platform/PrivateTempDir.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "profile/ProfileTestHelpers.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "settings/SafeXml.h"
#include "support/PackageFixture.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void DropMessage(QtMsgType type, const QMessageLogContext&, const QString& qsMessage)
{
    // Qt aborts after a fatal message; its text is worth keeping.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qsMessage.toLocal8Bit().constData());
}

// Called only for entries that are neither folder, regular file nor symbolic link, so those kinds
// need no text here.
QString TypeOf(mode_t nMode)
{
    if (S_ISCHR(nMode) || S_ISBLK(nMode))
        return QStringLiteral("a device");
    if (S_ISFIFO(nMode))
        return QStringLiteral("a fifo");
    if (S_ISSOCK(nMode))
        return QStringLiteral("a socket");
    return QStringLiteral("of an unknown type");
}

// The reason why the expanded tree under qsFolder must not be, or an empty text.
// Folders without search permission are opened up, as the tree is removed next.
QString ForbiddenInside(const QString& qsFolder)
{
    // Hidden brings in dot files, and System brings in fifos, sockets, devices and dangling links.
    // Without these flags such entries would pass unnoticed.
    const QStringList qslNames =
        QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& qsName : qslNames) {
        const QString qsPath = qsFolder + QLatin1Char('/') + qsName;
        const QByteArray baPath = QFile::encodeName(qsPath);
        struct stat st;
        // lstat describes a symbolic link itself instead of its target. Links are therefore
        // accepted as entries but never followed out of the tree.
        if (::lstat(baPath.constData(), &st) != 0)
            return QStringLiteral("cannot examine %1").arg(qsPath);
        if (st.st_mode & (S_ISUID | S_ISGID))
            return QStringLiteral("%1 has a set-id bit").arg(qsPath);
        if (S_ISDIR(st.st_mode)) {
            // A folder of mode 0500 lacks the owner's write bit, so its entries could not be
            // removed; one without read permission could not be listed. Opening it has to come
            // before the recursion.
            if ((st.st_mode & 0700) != 0700 && ::chmod(baPath.constData(), 0700) != 0)
                return QStringLiteral("cannot open up %1").arg(qsPath);
            const QString qsReason = ForbiddenInside(qsPath);
            if (!qsReason.isEmpty())
                return qsReason;
        } else if (S_ISREG(st.st_mode)) {
            // A regular file with a single name has a link count of 1. A count of 2 means a second
            // name exists somewhere, perhaps outside the expansion folder. Folders are exempt, as
            // their count is normally higher.
            if (st.st_nlink > 1)
                return QStringLiteral("%1 is a hard link").arg(qsPath);
        } else if (!S_ISLNK(st.st_mode)) {
            return QStringLiteral("%1 is %2").arg(qsPath, TypeOf(st.st_mode));
        }
    }
    return QString();
}

// What lies in the area, its expansion folder removed: names, kinds, modes and contents.
QStringList DescribeArea(const QString& qsArea)
{
    bool bOk = false;
    const QStringList qslArea = PackageFixture::Describe(PackageFixture::ReadTree(qsArea, &bOk));
    if (!bOk)
        FuzzCheckFailed(QStringLiteral("cannot read the expansion area %1").arg(qsArea));
    return qslArea;
}

// The model as StartImport set it.
QVariantMap& StartSnapshot()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // globals of other sources are initialised.
    static QVariantMap snapshot;
    return snapshot;
}

} // namespace

// libFuzzer calls this once before the first input. Setting ORVEX_FUZZ_LOG to any value, even 0,
// keeps the messages, as only its presence is tested.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!qEnvironmentVariableIsSet("ORVEX_FUZZ_LOG")) {
        // Disabled categories skip the formatting of their messages as well.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        qInstallMessageHandler(DropMessage);
    }
    // Made here so that a missing work folder stops the process at start-up instead of during some
    // input.
    FuzzWorkDir();
    return 0;
}

QString FuzzWorkDir()
{
    // Both statics are set up on the first call, in this order, because the folder's template is
    // built from qsTemp. Later calls return the same path.
    static const QString qsTemp = PrivateTempDir();
    static QTemporaryDir workDir(qsTemp + QStringLiteral("/fuzz-XXXXXX"));
    if (qsTemp.isEmpty() || !workDir.isValid())
        FuzzCheckFailed(QStringLiteral("no private work folder"));
    return workDir.path();
}

void FuzzCheckFailed(const QString& qsReason)
{
    std::fprintf(stderr, "==%d== fuzz check failed: %s\n", int(::getpid()), qsReason.toLocal8Bit().constData());
    // abort need not flush stdio buffers, so the reason is pushed out first.
    std::fflush(stderr);
    std::abort();
}

QByteArray InputBytes(const std::uint8_t* pData, std::size_t nSize)
{
    // Makes a deep copy, so the code under test can keep or change the bytes without touching
    // libFuzzer's buffer.
    return QByteArray(reinterpret_cast<const char*>(pData), int(nSize));
}

void WriteInputFile(const QString& qsPath, const QByteArray& baContent)
{
    QFile file(qsPath);
    // A short write counts as a failure too, since the target would otherwise run on something
    // other than the input it was given.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(baContent) != baContent.size() ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        FuzzCheckFailed(QStringLiteral("cannot write the input file %1").arg(qsPath));
}

CExpansionArea::CExpansionArea()
    : m_qsArea(FuzzWorkDir() + QStringLiteral("/area"))
    , m_qsFolder(m_qsArea + QStringLiteral("/expanded"))
{
    using PackageFixture::TreeItem;
    const PackageFixture::Tree untouched{
        {QStringLiteral("victim.txt"), TreeItem::Kind::File, 0644, QByteArrayLiteral("outside the expansion\n")},
        {QStringLiteral("victim-folder"), TreeItem::Kind::Directory, 0755, QByteArray()},
        {QStringLiteral("victim-folder/inner.txt"), TreeItem::Kind::File, 0600, QByteArrayLiteral("inner\n")},
    };
    if (!QDir().mkpath(m_qsArea) || !PackageFixture::WriteTree(m_qsArea, untouched))
        FuzzCheckFailed(QStringLiteral("cannot make the expansion area %1").arg(m_qsArea));
    // Taken before any expansion, while the expansion folder does not exist yet; Check relies on
    // that when it compares.
    m_qslUntouched = DescribeArea(m_qsArea);
}

void CExpansionArea::Check(bool bExpanded) const
{
    struct stat st;
    // Only ENOENT proves that nothing is there; another lstat error counts as a folder left
    // behind. As lstat does not follow links, a dangling link at this path counts as well.
    const bool bFolderLeft = ::lstat(QFile::encodeName(m_qsFolder).constData(), &st) == 0 || errno != ENOENT;
    if (!bExpanded && bFolderLeft)
        FuzzCheckFailed(QStringLiteral("the failed expansion left %1").arg(m_qsFolder));
    if (bExpanded) {
        // Has to run before RemoveTree, both to see the entries and to open up folders for the
        // removal. The folder must be gone before the area is described below, or it would itself
        // show as a difference.
        const QString qsReason = ForbiddenInside(m_qsFolder);
        if (!qsReason.isEmpty())
            FuzzCheckFailed(QStringLiteral("the expansion holds what it must not: %1").arg(qsReason));
        if (!RemoveTree(m_qsFolder))
            FuzzCheckFailed(QStringLiteral("cannot remove the expansion %1").arg(m_qsFolder));
    }
    if (DescribeArea(m_qsArea) != m_qslUntouched)
        FuzzCheckFailed(QStringLiteral("the expansion changed what lies beside it: %1")
                            .arg(DescribeArea(m_qsArea).join(QStringLiteral("; "))));
}

void StartImport()
{
    g_editorXmlData = EditorXmlData();
    FillNonDefault(g_editorXmlData);
    // The ribbon trees of an earlier import, owned by a document that outlives the model's
    // use of them, so what the import under test does to the model is all that is checked.
    static QDomDocument trees;
    // Parsed anew on each call, because writing the settings file moves these elements out into
    // another document.
    trees.setContent(QStringLiteral("<Trees><RibbonUI><category Text=\"Home\" Hidden=\"1\"><panel Text=\"Tools\"/>"
                                    "</category></RibbonUI><QuickAccessBar><control Text=\"Save\" Hidden=\"0\"/>"
                                    "</QuickAccessBar></Trees>"));
    g_editorXmlData.m_domRibbonUI = trees.documentElement().firstChildElement(QStringLiteral("RibbonUI"));
    g_editorXmlData.m_domQuickAccessBar = trees.documentElement().firstChildElement(QStringLiteral("QuickAccessBar"));
    // Taken last, once every field and both ribbon trees are set. A later assignment would look
    // like a change made by the import.
    StartSnapshot() = ModelSnapshot(g_editorXmlData);
}

void CheckModelUnchanged()
{
    if (ModelSnapshot(g_editorXmlData) != StartSnapshot())
        FuzzCheckFailed(QStringLiteral("a failed import changed the settings model"));
}

QByteArray SettingsFileOfModel(bool bIsEditor)
{
    // The version of the application a package announces.
    const QString qsVersion = QStringLiteral("2025.3.0.18450");
    return CSettingsFile::Serialize(CSettingsFile::Build(g_editorXmlData, Edition::FromIsEditor(bIsEditor), qsVersion));
}

// The profile is generated first because SettingsFileOfModel moves the ribbon trees out of the
// model, and a profile made afterwards would lack them. The settings file is checked even when the
// profile comes back empty.
void WriteAndReadBothForms(bool bIsEditor)
{
    // The profile first, then the settings file, both from the same model.
    const QString qsProfile = OrvexPDFConfigGenerator::generateProfile(g_editorXmlData, bIsEditor);

    QDomDocument reread;
    QString qsError;
    if (!LoadXmlDocumentFromBytes(SettingsFileOfModel(bIsEditor), &reread, &qsError))
        FuzzCheckFailed(QStringLiteral("the written ProfStore.xml cannot be read again: %1").arg(qsError));

    // An empty profile is a refusal the workflow reports.
    if (qsProfile.isEmpty())
        return;
    const QVariant profile = CPropertyList::Parse(qsProfile.toUtf8(), &qsError);
    if (profile.userType() != QMetaType::QVariantMap)
        FuzzCheckFailed(QStringLiteral("the written profile cannot be read again: %1").arg(qsError));
    // A fresh model receives the import, so g_editorXmlData is not overwritten.
    EditorXmlData imported;
    if (!OrvexPDFConfigGenerator::ImportProfile(&imported, profile.toMap(), bIsEditor))
        FuzzCheckFailed(QStringLiteral("the written profile cannot be imported again"));
}
