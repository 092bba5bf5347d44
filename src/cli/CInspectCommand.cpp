/*
 * Tells what a file is and what it carries, as a JSON object and as text lines. Run() checks the
 * path and picks InspectPackage() or InspectSettings(), which fill both forms in parallel and hand
 * them over only when they succeed. The settings lines are made from the settings object already
 * in the JSON, so the two forms agree. What can be reported despite a problem becomes a warning;
 * only a file that cannot be read fails the command.
 */
#include "cli/CInspectCommand.h"

#include "cli/CSettingsSource.h"
#include "cli/CTemplateCheck.h"
#include "cli/CliSupport.h"
#include "cli/SettingsReport.h"
#include "cli/SignatureReport.h"
#include "formats/CXarReader.h"
#include "package/CPackageInspector.h"
#include "package/VendorSignature.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

QString YesNo(bool bYes)
{
    return bYes ? QStringLiteral("yes") : QStringLiteral("no");
}

// An absent text is written as null and not as "", so the key stays in the report and the gap is
// plain.
QJsonValue TextOrNull(const QString& qsText)
{
    return qsText.isEmpty() ? QJsonValue() : QJsonValue(qsText);
}

// The report of a package; false with the reason when it cannot be read.
bool InspectPackage(const QString& qsPath, QJsonObject* pJson, QStringList* pqslLines, QString* pqsError)
{
    PackageReport report;
    if (!CPackageInspector::Inspect(qsPath, &report, pqsError, true))
        return false;
    // Empty when the package names no one edition; the JSON then has null and the text "an unknown
    // product".
    const std::optional<Edition> edition = report.NamedEdition();
    // Settings of a package that names no one edition are judged as the editor's.
    const Edition settingsEdition = edition.value_or(Edition::Editor);
    QStringList qslWarnings;
    if (report.bNamesEditor && report.bNamesReader)
        qslWarnings << QStringLiteral("its titles name both %1 and %2")
                           .arg(Edition(Edition::Editor).DisplayName(), Edition(Edition::Reader).DisplayName());
    // Settings that cannot be read do not fail the report: the rest is still shown, with
    // "settings" null and the reason among the warnings.
    if (report.bHasSettingsFile && !report.bSettingsRead)
        qslWarnings << QStringLiteral("its ProfStore.xml cannot be read: %1").arg(report.qsSettingsError);
    if (report.bSettingsRead)
        qslWarnings << CTemplateCheck::UnknownNames(report.settings, settingsEdition);
    // The signature as the system's pkgutil judges it, and as a build takes it: a build
    // refuses one that does not verify before anything else.
    QJsonValue signature;
    // Starts with what the inspector found; a refused signature replaces that reason further down,
    // so one reason is reported at most.
    QString qsRefusal = report.qsRefusal;
    // Without pkgutil, signature keeps its initial null and the report goes on.
    if (!CheckToolPath(Tool::Pkgutil)) {
        qslWarnings << QStringLiteral("the signature cannot be checked: the program %1 is missing")
                           .arg(ToolName(Tool::Pkgutil));
    } else {
        // There are three outcomes. NotChecked leaves the signature null and adds a warning; any
        // other verdict fills in the signature's details; Refused does that and also sets the
        // refusal, so a bad signature can still be looked at.
        const VendorSignature vendor = VendorSignature::Check(qsPath);
        if (vendor.verdict == VendorSignature::Verdict::NotChecked)
            qslWarnings << vendor.qsReason;
        else
            signature = SignatureJson(vendor.signature);
        if (vendor.verdict == VendorSignature::Verdict::Refused)
            qsRefusal = vendor.qsReason;
    }

    // Every key is present for every package, with null where nothing is known. A script can
    // therefore rely on the same set of keys.
    QJsonObject json{
        {QStringLiteral("type"), QStringLiteral("package")},
        {QStringLiteral("titles"), QJsonArray::fromStringList(report.qslTitles)},
        {QStringLiteral("edition"), edition ? QJsonValue(edition->Name()) : QJsonValue()},
        {QStringLiteral("version"), TextOrNull(report.qsVersion)},
        {QStringLiteral("signed"), report.bSigned},
        {QStringLiteral("signature"), signature},
        {QStringLiteral("customized"), report.IsCustomized()},
        {QStringLiteral("defaultViewer"), report.bDefaultViewer},
        {QStringLiteral("iManageLogin"), report.bIManageLogin},
        {QStringLiteral("settings"),
         report.bSettingsRead ? QJsonValue(SettingsJson(report.settings, settingsEdition, true)) : QJsonValue()},
        {QStringLiteral("refused"), TextOrNull(qsRefusal)},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(qslWarnings)},
    };

    // The version brings its own leading space: "1.2" gives " 1.2" after the product, and an empty
    // one leaves no gap before the comma. All four texts go into one arg() call, so a "%2" in the
    // path is not taken for a marker.
    QStringList qslLines{
        QStringLiteral("%1: installer package of %2%3, %4")
            .arg(qsPath, edition ? edition->DisplayName() : QStringLiteral("an unknown product"),
                 report.qsVersion.isEmpty() ? QString() : QLatin1Char(' ') + report.qsVersion,
                 report.bSigned ? QStringLiteral("signed") : QStringLiteral("unsigned")),
    };
    // False while the signature is null, that is, when it could not be checked.
    if (signature.isObject())
        qslLines << SignatureLines(signature.toObject());
    if (!qsRefusal.isEmpty())
        qslLines << QStringLiteral("  a build refuses it: %1").arg(qsRefusal);
    qslLines << QStringLiteral("  customized by this tool: %1").arg(YesNo(report.IsCustomized()));
    // The text leaves these two answers out for a package that is not customized; the JSON object
    // gives them in any case.
    if (report.IsCustomized()) {
        qslLines
            << QStringLiteral("  makes the application the default PDF viewer: %1").arg(YesNo(report.bDefaultViewer))
            << QStringLiteral("  sets the iManage login method: %1").arg(YesNo(report.bIManageLogin));
    }
    // Reads the settings back out of the JSON object, so this must come after json is built.
    if (report.bSettingsRead)
        qslLines << QStringLiteral("  settings:") << SettingsLines(json.value(QStringLiteral("settings")).toObject());
    *pJson = json;
    *pqslLines = qslLines;
    return true;
}

// The report of a profile or settings file; false with the reason when it cannot be read.
bool InspectSettings(const QString& qsPath, QJsonObject* pJson, QStringList* pqslLines, QString* pqsError)
{
    SettingsSource source;
    if (!CSettingsSource::Read(qsPath, &source, pqsError))
        return false;
    // Decides the shape of the report: a profile gets identity and signature keys, a settings file
    // gets a version instead.
    const bool bProfile = source.kind == SettingsSource::Kind::Profile;
    // Names the check does not know are warnings here; the settings are reported all the same.
    QStringList qslWarnings = CTemplateCheck::UnknownNames(source.data, source.edition);
    QJsonObject json{
        {QStringLiteral("type"), bProfile ? QStringLiteral("profile") : QStringLiteral("settings")},
        {QStringLiteral("edition"), source.edition.Name()},
        {QStringLiteral("settings"), SettingsJson(source.data, source.edition, !bProfile)},
    };
    QStringList qslLines;
    if (bProfile) {
        // Becomes true only when a signed profile passes CheckProfileSign(). An unsigned profile
        // is not checked at all, and "signed" tells that case apart in the JSON object.
        bool bVerified = false;
        if (source.bSigned && CheckToolPath(Tool::Security))
            bVerified = CProfileGenerator::CheckProfileSign(qsPath);
        else if (source.bSigned)
            qslWarnings << QStringLiteral("the signature cannot be checked: the program %1 is missing")
                               .arg(ToolName(Tool::Security));
        // A reference into source, which lives until the function returns.
        const EditorXmlProfileInfo& info = source.data.m_profileInfo;
        json.insert(QStringLiteral("identifier"), TextOrNull(info.m_qsIdentifier));
        json.insert(QStringLiteral("uuid"), TextOrNull(info.m_qsUUID));
        // The display name and the organization appear only in the JSON object; the text keeps to
        // the identifier and the UUID.
        json.insert(QStringLiteral("displayName"), TextOrNull(info.m_qsDisplayName));
        json.insert(QStringLiteral("organization"), TextOrNull(info.m_qsOrganization));
        json.insert(QStringLiteral("signed"), source.bSigned);
        json.insert(QStringLiteral("verified"), bVerified);
        // The signature wording has three cases and asks bSigned first, so bVerified matters only
        // for a signed profile.
        qslLines << QStringLiteral("%1: configuration profile for %2, %3")
                        .arg(qsPath, source.edition.DisplayName(),
                             !source.bSigned ? QStringLiteral("unsigned")
                             : bVerified     ? QStringLiteral("signed, the signature verifies")
                                             : QStringLiteral("signed, the signature does NOT verify"))
                 << QStringLiteral("  identifier: %1").arg(info.m_qsIdentifier)
                 << QStringLiteral("  UUID: %1").arg(info.m_qsUUID);
    } else {
        json.insert(QStringLiteral("version"), TextOrNull(source.qsVersion));
        qslLines << QStringLiteral("%1: settings file for %2%3")
                        .arg(qsPath, source.edition.DisplayName(),
                             source.qsVersion.isEmpty() ? QString() : QLatin1Char(' ') + source.qsVersion);
    }
    // Inserted late because the signature check above may still add to the list, and the array is
    // a copy taken at this moment.
    json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(qslWarnings));
    qslLines << QStringLiteral("  settings:") << SettingsLines(json.value(QStringLiteral("settings")).toObject());
    *pJson = json;
    *pqslLines = qslLines;
    return true;
}

} // namespace

QString CInspectCommand::Name() const
{
    return QStringLiteral("inspect");
}

QString CInspectCommand::Help() const
{
    // Names the JSON key "refused" and lists the checks behind it, so a change to that key or to
    // the checks needs a change here too.
    return QStringLiteral(
        "usage: orvex-customize inspect [--json] FILE\n"
        "\n"
        "Tells what FILE is and what it carries:\n"
        "  an installer package: its edition (from its titles), version, whether it is signed, whether this\n"
        "    tool customized it and with which settings (from its table of contents and its small entries),\n"
        "    and its signature as pkgutil --check-signature judges it: status, signer, the certificate\n"
        "    chain with expiry dates and SHA-256 fingerprints, and the time stamp if it has one (its time,\n"
        "    its authority and whether this system trusts it); and what a build refuses in it and why (a\n"
        "    signature that does not verify, an entry whose checksum does not match, install scripts with a\n"
        "    fifo, device or repeated name, or that the build's edits do not fit), with the checks of a\n"
        "    build (\"refused\", null when there is nothing);\n"
        "  a configuration profile: its edition, identifier and UUID, whether it is signed and the\n"
        "    signature verifies, and its settings;\n"
        "  a settings file: its edition and its settings.\n"
        "\n"
        "  --json      print the report as one JSON object\n"
        "  --quiet     print only errors and the JSON report\n"
        "  --verbose   print the engine's log on standard error\n");
}

QVector<CCommandLine::Option> CInspectCommand::Options() const
{
    // Nothing beyond the common switches, --json among them, which the dispatcher adds.
    return {};
}

int CInspectCommand::Run(const CCommandLine& line, CCliOutput& output) const
{
    if (line.Operands().size() != 1)
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("inspect needs one FILE (see orvex-customize inspect --help)"));
    const QString qsPath = line.Operands().at(0);
    const QFileInfo info(qsPath);
    // Tells a wrong path before any reader opens it. A directory exists but is "not a file", a
    // mistyped name is "no such file", and a symbolic link to a file passes.
    if (!info.isFile())
        return Fail(output, kStatusBadInput, qsPath,
                    info.exists() ? QStringLiteral("not a file") : QStringLiteral("no such file"));

    QJsonObject json;
    QStringList qslLines;
    QString qsError;
    // Both functions take the same arguments and share the same contract, so one failure path
    // serves them. The file's content kind is settled here, and neither function looks again for
    // the other's kind.
    const bool bRead = CSettingsSource::IsPackage(qsPath) ? InspectPackage(qsPath, &json, &qslLines, &qsError)
                                                          : InspectSettings(qsPath, &json, &qslLines, &qsError);
    if (!bRead)
        return Fail(output, kStatusBadInput, qsPath, qsError);
    // Added here once for both reports. QJsonObject sorts its keys, so the late insertion does not
    // change where "file" is printed.
    json.insert(QStringLiteral("file"), info.absoluteFilePath());
    // A refusal or a signature that fails does not change this path: the inspection itself
    // succeeded, and the finding is part of the report.
    return Succeed(output, line.IsSet(QStringLiteral("json")), json, qslLines);
}
