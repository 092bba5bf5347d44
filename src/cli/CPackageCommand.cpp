/*
 * Builds a customized package from a vendor package and a source of settings, in one long pass
 * through Run that tests its inputs before it builds anything. Command-line checks come first,
 * then the tools and the signing identity, then the input package and its signature, then the
 * settings. The edition is gathered on the way from the option, the package and the settings,
 * which have to agree. The build request points at locals of Run, which also receive the new
 * signature. The result goes to standard output or to a file with a report, and the pkginfo comes
 * last because it describes the finished package.
 */
#include "cli/CPackageCommand.h"

#include "cli/CCliOutput.h"
#include "cli/CSettingsSource.h"
#include "cli/CStandardOutputPackage.h"
#include "cli/CTemplateCheck.h"
#include "cli/CliSupport.h"
#include "cli/SignatureReport.h"
#include "formats/CPropertyList.h"
#include "package/CMunkiPkginfo.h"
#include "package/CPackageBuilder.h"
#include "package/CPackageInspector.h"
#include "package/CPackageSigning.h"
#include "package/CPackageTools.h"
#include "package/VendorSignature.h"
#include "platform/FileOperations.h"
#include "platform/ToolLocations.h"

#include <QFileInfo>

namespace {

// Writes the Munki pkginfo of the package built at qsPackage to qsPkginfo; an existing
// pkginfo that already has these bytes is left alone.
bool WritePkginfo(const QString& qsPackage, const QString& qsSha256, Edition edition, const QString& qsPkginfo,
                  QString* pqsError)
{
    // The map is built from the package on disk and the digest handed in, so this runs only after
    // the package stands at its final path.
    QVariantMap pkginfo;
    if (!CMunkiPkginfo::Build(qsPackage, qsSha256, edition, &pkginfo, pqsError))
        return false;
    // Empty bytes count as a failed serialization, so an empty pkginfo is never written.
    const QByteArray baPkginfo = CPropertyList::Serialize(pkginfo, pqsError);
    if (baPkginfo.isEmpty())
        return false;
    // The comparison comes first and short-circuits the write: equal bytes are a success without
    // touching the file. Otherwise Written is the one result that counts as success.
    return FileHasContent(qsPkginfo, baPkginfo) ||
           WriteFileAtomically(qsPkginfo, baPkginfo, pqsError) == WriteResult::Written;
}

} // namespace

QString CPackageCommand::Name() const
{
    return QStringLiteral("package");
}

QString CPackageCommand::Help() const
{
    return QStringLiteral(
        "usage: orvex-customize package --settings FILE [--edition editor|reader] [--save-settings FILE]\n"
        "                               [--sign NAME|SHA1 [--timestamp [URL]]] [--expect-signer TEXT]...\n"
        "                               [--require-signature] [--pkginfo FILE] [--via-pkgutil] [--progress]\n"
        "                               [--json] IN.pkg OUT.pkg|-\n"
        "\n"
        "Builds OUT.pkg from the vendor's package IN.pkg with the settings of FILE, as Save does in\n"
        "package mode: ProfStore.xml goes into the install scripts, the install-script flags are switched\n"
        "on, and the package is written again. Only the install scripts are unpacked: every other\n"
        "part of IN.pkg is copied as it is stored, once its checksums verify. An existing OUT.pkg is\n"
        "replaced only by a complete package, and is not rewritten when it already has the new bytes.\n"
        "With - as OUT the package goes to standard output, once it is complete, and nothing else does.\n"
        "\n"
        "The signature of IN.pkg is checked first (pkgutil --check-signature): one that is there but\n"
        "does not verify is refused, since the package no longer proves where it came from. An unsigned\n"
        "package, or one whose chain ends at no root this system trusts, is built with a warning.\n"
        "\n"
        "  --settings FILE       a settings file (ProfStore.xml), a configuration profile, or a package\n"
        "                        customized by this tool: a new vendor release is then customized as that\n"
        "                        one was (its settings, default viewer and iManage login method)\n"
        "  --edition E           editor or reader; by default the package and FILE decide, and must agree\n"
        "  --save-settings FILE  also write the settings file that goes into the package to FILE\n"
        "  --sign NAME|SHA1      sign OUT.pkg with the installer identity of this name or SHA-1\n"
        "                        (orvex-customize identities lists them); it is replaced only by a\n"
        "                        signed package that pkgutil --check-signature accepts, and stays as it\n"
        "                        was otherwise\n"
        "  --timestamp URL       give the signature a secure time stamp of the RFC 3161 time-stamp\n"
        "                        authority at URL, so that it still verifies after the certificate has\n"
        "                        expired; without URL, productsign's own authority (macOS only). With no\n"
        "                        answer, a refusal or a reply that does not verify, nothing is written\n"
        "  --expect-signer TEXT  IN.pkg must be signed by this signer, with a signature that verifies: its\n"
        "                        full name as pkgutil --check-signature prints it, team:ABCDE12345 (the\n"
        "                        team identifier of its certificate) or sha256:FINGERPRINT (of its\n"
        "                        certificate); may be given more than once, and one must match\n"
        "  --require-signature   refuse an unsigned IN.pkg, and one whose chain no trusted root ends\n"
        "  --pkginfo FILE        also write a Munki pkginfo of OUT.pkg to FILE\n"
        "  --progress            show the steps on standard error also when it is no terminal\n"
        "  --via-pkgutil         expand IN.pkg whole and flatten it again with pkgutil, as the window does\n"
        "  --json                print the result as one JSON object\n"
        "  --quiet               print only errors\n"
        "  --strict              a warning is a failure (exit 2), and nothing is written\n"
        "  --verbose             print the engine's log and the tools' messages on standard error\n"
        "\n"
        "With SOURCE_DATE_EPOCH set, the same inputs give the same bytes (without --sign: a signature\n"
        "carries the time it was made).\n");
}

QVector<CCommandLine::Option> CPackageCommand::Options() const
{
    // The first flag says that the option takes a value, the second that it may be repeated, the
    // third that its value may be left out. So expect-signer can be given several times, and
    // timestamp can stand without a URL.
    return {{QStringLiteral("settings"), true},
            {QStringLiteral("edition"), true},
            {QStringLiteral("save-settings"), true},
            {QStringLiteral("sign"), true},
            {QStringLiteral("timestamp"), true, false, true},
            {QStringLiteral("expect-signer"), true, true},
            {QStringLiteral("require-signature"), false},
            {QStringLiteral("pkginfo"), true},
            {QStringLiteral("via-pkgutil"), false},
            {QStringLiteral("progress"), false}};
}

int CPackageCommand::Run(const CCommandLine& line, CCliOutput& output) const
{
    // Both operands and --settings are required, so the two at() calls below stay in range.
    if (line.Operands().size() != 2 || !line.IsSet(QStringLiteral("settings")))
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("package needs --settings FILE, IN.pkg and OUT.pkg (see orvex-customize package "
                                   "--help)"));
    const QString qsInput = line.Operands().at(0);
    const QString qsOutput = line.Operands().at(1);
    const QString qsSettings = line.Value(QStringLiteral("settings"));
    const QString qsCopy = line.Value(QStringLiteral("save-settings"));
    const QString qsPkginfo = line.Value(QStringLiteral("pkginfo"));
    const bool bToStandardOutput = IsStandardOutput(qsOutput);
    QString qsError;
    // Collects the edition from up to three places: the option here, then the package, then the
    // settings. Each Add is tested at once, so a conflict is reported against the source that
    // brought it in.
    CEditionChoice edition;
    if (!edition.AddOption(line, &qsError))
        return Fail(output, kStatusBadInput, QString(), qsError);
    // Whether a time stamp is wanted is kept apart from its URL, because --timestamp without a URL
    // is a valid request that an empty value alone could not tell from no request.
    const PackageTimestamp timestamp{line.IsSet(QStringLiteral("timestamp")), line.Value(QStringLiteral("timestamp"))};
    if (timestamp.bWanted && !line.IsSet(QStringLiteral("sign")))
        return Fail(output, kStatusBadInput, QString(), QStringLiteral("--timestamp needs --sign NAME"));
    if (!timestamp.Check(&qsError))
        return Fail(output, kStatusBadInput, QString(), QStringLiteral("--timestamp: %1").arg(qsError));
    // Refusing this pair here also lets the standard-output branch below return before the pkginfo
    // step without dropping anything the user asked for.
    if (bToStandardOutput && line.IsSet(QStringLiteral("pkginfo")))
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("--pkginfo names the package's file, which - as OUT does not have"));
    // Each output path is checked against the inputs and the outputs named before it, so the list
    // grows from two paths to four. The order matters for the message too: the || chain stops at
    // the first failure, and qsError then holds that reason. A new output option needs its own
    // check here, and its path in the lists that follow.
    if ((bToStandardOutput ? !CheckStandardOutputAllowed(line, &qsError)
                           : !CheckOutputPath(qsOutput, {qsInput, qsSettings}, &qsError)) ||
        (line.IsSet(QStringLiteral("save-settings")) &&
         !CheckOutputPath(qsCopy, {qsInput, qsSettings, qsOutput}, &qsError)) ||
        (line.IsSet(QStringLiteral("pkginfo")) &&
         !CheckOutputPath(qsPkginfo, {qsInput, qsSettings, qsOutput, qsCopy}, &qsError)))
        return Fail(output, kStatusBadInput, QString(), qsError);
    SignerPolicy policy;
    policy.qslExpectedSigners = line.Values(QStringLiteral("expect-signer"));
    policy.bRequireSignature = line.IsSet(QStringLiteral("require-signature"));
    // The form of every expected signer is checked before the package is opened, so a mistyped one
    // is reported as a bad argument and not as a signer that does not match.
    for (const QString& qsSigner : qAsConst(policy.qslExpectedSigners)) {
        if (!SignerPolicy::CheckExpectedSigner(qsSigner, &qsError))
            return Fail(output, kStatusBadInput, QString(), qsError);
    }
    const bool bSign = line.IsSet(QStringLiteral("sign"));
    const QString qsIdentity = line.Value(QStringLiteral("sign"));
    // These three are required on every run, also without --via-pkgutil, since pkgutil checks the
    // input's signature. Signing adds security and productsign.
    QVector<Tool> tools{Tool::Shell, Tool::Installer, Tool::Pkgutil};
    if (bSign)
        tools << Tool::Security << Tool::Productsign;
    // A tool that is absent is a fault of the machine and not of the arguments, hence
    // kStatusWorkFailed. The check stands before the identity listing and the signature check,
    // which would otherwise fail with a less direct reason.
    for (const Tool tool : qAsConst(tools)) {
        if (!CheckToolPath(tool))
            return Fail(output, kStatusWorkFailed, ToolPath(tool), MissingToolReason(tool));
    }
    // Filled only when signing; its name is used later in the note about the replaced signature.
    CSignIdentities::Identity identity;
    // The test of bSign comes first so that an unsigned build never lists identities. An unknown
    // name is refused here, before the package is read.
    if (bSign &&
        !CPackageSigning::ListIdentities().FindOffered(qsIdentity, QStringLiteral("installer"), &identity, &qsError))
        return Fail(output, kStatusBadInput, QString(), qsError);

    // The table of contents first: a file that is no package, is cut short or names
    // hostile paths is refused with the reader's reason before anything runs.
    const QFileInfo input(qsInput);
    // isFile() is false both for a folder and for a path that does not exist; exists() then picks
    // the wording.
    if (!input.isFile())
        return Fail(output, kStatusBadInput, qsInput,
                    input.exists() ? QStringLiteral("not a file") : QStringLiteral("no such file"));
    PackageReport report;
    if (!CPackageInspector::Inspect(qsInput, &report, &qsError))
        return Fail(output, kStatusBadInput, qsInput, qsError);
    // Then its signature, before any work: the organisation's identity never signs a
    // package whose signature does not verify.
    const VendorSignature vendor = VendorSignature::Check(qsInput, policy);
    // A package refused for its signature is bad input. The other verdicts that forbid a build are
    // reported as failed work, so a script can tell the two apart by the exit status.
    if (!vendor.MayBuild())
        return Fail(output, vendor.verdict == VendorSignature::Verdict::Refused ? kStatusBadInput : kStatusWorkFailed,
                    qsInput, vendor.qsReason);
    // Inspect can succeed and still leave a refusal in the report. It is tested only after the
    // signature, so when both apply the signature's reason is the one shown.
    if (!report.qsRefusal.isEmpty())
        return Fail(output, kStatusBadInput, qsInput, report.qsRefusal);
    SettingsSource source;
    if (!CSettingsSource::Read(qsSettings, &source, &qsError))
        return Fail(output, kStatusBadInput, qsSettings, qsError);

    // The package check of the window, for both editions.
    const bool bEditorPackage = CPackageTools::CheckPkg(qsInput, Edition::Editor);
    // Both editions are asked, because the answers together have three usable outcomes: editor
    // only, reader only, or both.
    const bool bReaderPackage = CPackageTools::CheckPkg(qsInput, Edition::Reader);
    if (!bEditorPackage && !bReaderPackage)
        return Fail(output, kStatusBadInput, qsInput,
                    QStringLiteral("it installs neither %1 nor %2")
                        .arg(Edition(Edition::Editor).DisplayName(), Edition(Edition::Reader).DisplayName()));
    // The package decides the edition only when it installs exactly one. With editor true and
    // reader false, FromIsEditor(true) adds the editor, and an earlier --edition reader then
    // conflicts. With both true nothing is added, and the option or the settings must decide.
    if (bEditorPackage != bReaderPackage &&
        !edition.Add(Edition::FromIsEditor(bEditorPackage), QStringLiteral("the package %1").arg(qsInput), &qsError))
        return Fail(output, kStatusBadInput, qsInput, qsError);
    // The last of the three sources. Chosen() is read only from here on, when the option, the
    // package and the settings have all had their say.
    if (!edition.Add(source.edition, source.Description(qsSettings), &qsError))
        return Fail(output, kStatusBadInput, qsSettings, qsError);

    QStringList qslWarnings = CTemplateCheck::UnknownNames(source.data, edition.Chosen());
    // A verdict that allows the build can still carry a reason, for instance for an unsigned
    // package; it is passed on as a warning.
    if (!vendor.qsReason.isEmpty())
        qslWarnings << QStringLiteral("%1: %2").arg(qsInput, vendor.qsReason);
    // A signature lost is a warning, which --strict refuses; one replaced as --sign asks
    // is a note, told after the work.
    if (vendor.verdict != VendorSignature::Verdict::Unsigned && !bSign)
        qslWarnings << QStringLiteral("%1 is signed; its signature is removed: the customized package is unsigned")
                           .arg(qsInput);
    // Zero means go on; any other value is the exit status. This has to stay ahead of the build,
    // because --strict promises that nothing is written. A warning added to the list after this
    // point would escape that promise.
    if (const int nStatus = CheckWarnings(output, qslWarnings, qsSettings))
        return nStatus;
    // Empty unless a signed input is signed anew, and the later tests for isEmpty() rely on that.
    // It excludes the warning above: that one needs bSign to be false, this one needs it to be
    // true.
    const QString qsReplaced =
        vendor.verdict != VendorSignature::Verdict::Unsigned && bSign
            ? QStringLiteral("%1 is signed; its signature is replaced by one of \"%2\"").arg(qsInput, identity.m_qsName)
            : QString();

    // "-" as OUT: the package is built, and signed, in a folder of its own and sent from there.
    CStandardOutputPackage standardOutput;
    // The staged file gets the name of the input, as "-" offers none.
    if (bToStandardOutput && !standardOutput.Make(QFileInfo(qsInput).fileName(), &qsError))
        return Fail(output, kStatusWorkFailed, qsOutput, qsError);
    output.SetProgress(line.IsSet(QStringLiteral("progress")));

    // Signed in the staging folder and verified there: the output is replaced once, by the
    // signed package, or not at all.
    PackageSignature signature;
    // The request holds plain pointers to source.data and signature, so both must outlive the call
    // to Build.
    PackageBuildRequest request;
    request.method = line.IsSet(QStringLiteral("via-pkgutil")) ? PackageBuildRequest::Method::Pkgutil
                                                               : PackageBuildRequest::Method::PassThrough;
    request.qsInputPackage = qsInput;
    // For "-" the builder writes to the staged path and needs no knowledge of standard output.
    request.qsOutputPackage = bToStandardOutput ? standardOutput.Path() : qsOutput;
    request.qsSettingsCopy = qsCopy;
    request.edition = edition.Chosen();
    request.pData = &source.data;
    // Empty without --sign. With it, this is the text the user typed, already matched against an
    // installer identity above.
    request.qsSignIdentity = qsIdentity;
    request.timestamp = timestamp;
    request.pSignature = &signature;
    // The digest goes into the report and the pkginfo.
    request.bReportSha256 = true;
    // The end of a step is handled first and alike for every step. The last branch takes any step
    // that is neither Expanding nor Flattening, so a new kind of step would be announced as
    // signing unless it gets its own branch. Messages name qsOutput and not the staged path: with
    // "-" the user reads "flattening -".
    request.progress = [&](PackageBuildStep step, bool bFinished) {
        if (bFinished)
            output.StepFinished();
        else if (step == PackageBuildStep::Expanding)
            output.StepStarted(QStringLiteral("expanding %1").arg(qsInput));
        else if (step == PackageBuildStep::Flattening)
            output.StepStarted(QStringLiteral("flattening %1").arg(qsOutput));
        else
            output.StepStarted(QStringLiteral("signing %1").arg(qsOutput));
    };
    const PackageBuildResult result = CPackageBuilder::Build(request);
    if (!result.bOk)
        return Fail(output, result, qsInput, qsOutput);
    // This branch ends the command without the JSON report or the summary, since standard output
    // carries the package itself. The note about the replaced signature waits until Send has
    // succeeded.
    if (bToStandardOutput) {
        if (!standardOutput.Send(output, &qsError))
            return Fail(output, kStatusWorkFailed, qsOutput, qsError);
        if (!qsReplaced.isEmpty())
            output.Note(qsReplaced);
        return SentToStandardOutput(output, qslWarnings);
    }

    QJsonObject json =
        WriteReport(qsOutput, result.qsSha256, edition.Chosen(), report.qsVersion, bSign, result.bChanged, qslWarnings);
    // The signature under "input" is the vendor's, as checked before the build; the one at the top
    // level is the new one that Build filled in. Optional entries are null when not asked for, so
    // the keys are present in every report.
    json.insert(QStringLiteral("input"), QJsonObject{{QStringLiteral("path"), input.absoluteFilePath()},
                                                     {QStringLiteral("signature"), SignatureJson(vendor.signature)}});
    json.insert(QStringLiteral("settingsCopy"),
                qsCopy.isEmpty() ? QJsonValue() : QJsonValue(QFileInfo(qsCopy).absoluteFilePath()));
    json.insert(QStringLiteral("signature"), bSign ? QJsonValue(SignatureJson(signature)) : QJsonValue());
    json.insert(QStringLiteral("pkginfo"),
                qsPkginfo.isEmpty() ? QJsonValue() : QJsonValue(QFileInfo(qsPkginfo).absoluteFilePath()));
    // The package is already in place at this point and stays there when the pkginfo fails, which
    // the message says. The digest comes from the build result, so it belongs to the package just
    // built.
    if (!qsPkginfo.isEmpty() && !WritePkginfo(qsOutput, result.qsSha256, edition.Chosen(), qsPkginfo, &qsError))
        return Fail(output, kStatusWorkFailed, qsPkginfo,
                    QStringLiteral("the package is written, but not its pkginfo: %1").arg(qsError));
    if (!qsReplaced.isEmpty())
        output.Note(qsReplaced);
    // The summary is drawn from the JSON object, so the text and the JSON output tell the same
    // facts.
    QStringList qslSummary = WriteSummary(json);
    if (bSign)
        qslSummary << SignatureLines(SignatureJson(signature));
    if (!qsPkginfo.isEmpty())
        qslSummary << QStringLiteral("pkginfo %1").arg(json.value(QStringLiteral("pkginfo")).toString());
    return Succeed(output, line.IsSet(QStringLiteral("json")), json, qslSummary);
}
