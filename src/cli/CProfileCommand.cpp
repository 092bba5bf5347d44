/*
 * Writes a configuration profile from a source of settings. Run checks the arguments, looks up the
 * signing identity if one is named, reads the settings and settles the edition, then lets
 * CProfileIdentity choose the identifier and UUIDs. Those are stored in the settings record
 * itself, which the writer reads through a pointer and the report reads again at the end. Warnings
 * are judged before anything is written. CProfileWriter then either builds the bytes for standard
 * output or writes the file.
 */
#include "cli/CProfileCommand.h"

#include "cli/CCliOutput.h"
#include "cli/CProfileIdentity.h"
#include "cli/CSettingsSource.h"
#include "cli/CTemplateCheck.h"
#include "cli/CliSupport.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"
#include "profile/CProfileWriter.h"

#include <QUuid>

#include <algorithm>

QString CProfileCommand::Name() const
{
    return QStringLiteral("profile");
}

QString CProfileCommand::Help() const
{
    return QStringLiteral(
        "usage: orvex-customize profile --settings FILE [--edition editor|reader] [--identifier ID] [--uuid UUID]\n"
        "                               [--organization TEXT] [--description TEXT] [--scope System|User]\n"
        "                               [--removal-disallowed] [--sign NAME|SHA1] [--json] OUT.mobileconfig|-\n"
        "\n"
        "Writes the configuration profile OUT.mobileconfig (- for standard output) with the settings of FILE,\n"
        "as Save does in profile mode, and the same bytes for the same inputs (unless signed: a signature\n"
        "carries the time it was made). The identifier is ID, else that of the profile given as FILE, else\n"
        "the edition's default (with a warning). The UUID is UUID, else that of the profile given as FILE,\n"
        "else derived from the identifier, as the UUID of the settings payload always is: a name-based UUID\n"
        "(version 5) of \"IDENTIFIER/PAYLOADTYPE\" under the namespace 6952B651-0340-438E-A188-BCEF657AB0B8.\n"
        "\n"
        "  --settings FILE       a settings file (ProfStore.xml), a configuration profile or a package\n"
        "                        customized by this tool\n"
        "  --edition E           editor or reader; by default FILE decides, and must agree\n"
        "  --identifier ID       the profile's identifier, so that installing it replaces the installed one\n"
        "  --uuid UUID           the profile's UUID\n"
        "  --organization TEXT   the organization the profile names (by default the vendor)\n"
        "  --description TEXT    the profile's description (by default the vendor's)\n"
        "  --scope S             System or User: where macOS installs the profile (by default a profile\n"
        "                        opened by hand is the user's)\n"
        "  --removal-disallowed  the profile cannot be removed by hand\n"
        "  --sign NAME|SHA1      sign the profile with the code-signing identity of this name or SHA-1\n"
        "                        (orvex-customize identities lists them)\n"
        "  --json                print the result as one JSON object\n"
        "  --quiet               print only errors\n"
        "  --strict              a warning is a failure (exit 2), and nothing is written\n"
        "  --verbose             print the engine's log and the tools' messages on standard error\n");
}

QVector<CCommandLine::Option> CProfileCommand::Options() const
{
    // The flag says whether the option takes a value; only removal-disallowed is a plain switch.
    return {{QStringLiteral("settings"), true},     {QStringLiteral("edition"), true},
            {QStringLiteral("identifier"), true},   {QStringLiteral("uuid"), true},
            {QStringLiteral("organization"), true}, {QStringLiteral("description"), true},
            {QStringLiteral("scope"), true},        {QStringLiteral("removal-disallowed"), false},
            {QStringLiteral("sign"), true}};
}

int CProfileCommand::Run(const CCommandLine& line, CCliOutput& output) const
{
    if (line.Operands().size() != 1 || !line.IsSet(QStringLiteral("settings")))
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("profile needs --settings FILE and OUT.mobileconfig (see orvex-customize profile "
                                   "--help)"));
    const QString qsOutput = line.Operands().at(0);
    const QString qsSettings = line.Value(QStringLiteral("settings"));
    const QString qsIdentity = line.Value(QStringLiteral("sign"));
    const bool bToStandardOutput = IsStandardOutput(qsOutput);
    QString qsError;
    CEditionChoice edition;
    // Exactly one of the two output checks applies, depending on whether OUT is "-". The chain
    // stops at the first failure, so qsError holds the reason for that one.
    if (!edition.AddOption(line, &qsError) ||
        (!bToStandardOutput && !CheckOutputPath(qsOutput, {qsSettings}, &qsError)) ||
        (bToStandardOutput && !CheckStandardOutputAllowed(line, &qsError)))
        return Fail(output, kStatusBadInput, QString(), qsError);
    const bool bIdentifier = line.IsSet(QStringLiteral("identifier"));
    const QString qsIdentifier = line.Value(QStringLiteral("identifier"));
    // A blank value has to be refused here: Choose reads an empty identifier as one that was not
    // given, and would quietly fall back to the source or the default. trimmed() serves the test
    // alone, and the value is passed on as typed.
    if (bIdentifier && qsIdentifier.trimmed().isEmpty())
        return Fail(output, kStatusBadInput, QString(), QStringLiteral("--identifier is blank"));
    // QUuid gives a null UUID for text it cannot parse and for no text at all, so IsSet tells a
    // bad value from an absent option. The all-zero UUID is null too and is refused as well.
    const QUuid uuid(line.Value(QStringLiteral("uuid")));
    if (line.IsSet(QStringLiteral("uuid")) && uuid.isNull())
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("--uuid \"%1\" is not a UUID").arg(line.Value(QStringLiteral("uuid"))));
    const QString qsScope = line.Value(QStringLiteral("scope"));
    // The comparison is exact: "system" in lower case is refused. Without the option the scope
    // stays empty.
    if (line.IsSet(QStringLiteral("scope")) && qsScope != QLatin1String("System") && qsScope != QLatin1String("User"))
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("--scope is \"%1\"; it must be System or User").arg(qsScope));
    // Listed once: the signing finds the identity in this listing too.
    CSignIdentities identities;
    // The identity found here is only a proof that the name can be used, and is dropped at the end
    // of the block. The listing outlives it, because the request carries a pointer to it.
    if (line.IsSet(QStringLiteral("sign"))) {
        if (!CheckToolPath(Tool::Security))
            return Fail(output, kStatusWorkFailed, ToolPath(Tool::Security), MissingToolReason(Tool::Security));
        identities = CProfileGenerator::ListSignIdentities();
        CSignIdentities::Identity identity;
        if (!identities.FindOffered(qsIdentity, QStringLiteral("code-signing"), &identity, &qsError))
            return Fail(output, kStatusBadInput, QString(), qsError);
    }

    SettingsSource source;
    if (!CSettingsSource::Read(qsSettings, &source, &qsError))
        return Fail(output, kStatusBadInput, qsSettings, qsError);
    // The edition of the settings joins the one from --edition, and a conflict is blamed on the
    // settings file. Chosen() is read only after this.
    if (!edition.Add(source.edition, source.Description(qsSettings), &qsError))
        return Fail(output, kStatusBadInput, qsSettings, qsError);
    QStringList qslWarnings = CTemplateCheck::UnknownNames(source.data, edition.Chosen());

    ProfileWriteRequest request;
    // A reference into source.data and not a copy: what Choose sets through it is what the writer
    // later finds through request.pData, and what the report prints.
    EditorXmlProfileInfo& info = source.data.m_profileInfo;
    // An absent UUID is passed as an empty string, which lets Choose fall back. One that was given
    // is brought to a single form, without braces and in upper case: "{ab...}" becomes "AB...", so
    // the spelling on the command line does not change the profile's bytes.
    qslWarnings << CProfileIdentity::Choose(qsIdentifier,
                                            uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces).toUpper(),
                                            source, qsSettings, edition.Chosen(), &info, &request.frame.qsPayloadUUID);
    // Runs once the warning about a default identifier has joined the list, and before any output,
    // so --strict can still stop with nothing written.
    if (const int nStatus = CheckWarnings(output, qslWarnings, qsSettings))
        return nStatus;

    // Options that were not given leave empty strings in the frame. The payload UUID in the same
    // frame was already set by Choose, so the frame must not be replaced as a whole here.
    request.qsOutput = qsOutput;
    request.pData = &source.data;
    request.edition = edition.Chosen();
    request.qsSignIdentity = qsIdentity;
    request.pSignIdentities = &identities;
    request.frame.qsOrganization = line.Value(QStringLiteral("organization"));
    request.frame.qsDescription = line.Value(QStringLiteral("description"));
    request.frame.qsScope = qsScope;
    request.frame.bRemovalDisallowed = line.IsSet(QStringLiteral("removal-disallowed"));
    // The profile is built whole in memory first, so a failed build puts no partial profile on
    // standard output. This path returns without a report, as the stream belongs to the profile.
    if (bToStandardOutput) {
        QByteArray baProfile;
        const ProfileResult result = CProfileWriter::Build(request, &baProfile);
        if (!result.bOk)
            return Fail(output, result, qsSettings, qsOutput);
        if (!output.WriteOutput(baProfile.constData(), baProfile.size(), &qsError))
            return Fail(output, kStatusWorkFailed, qsOutput, qsError);
        return SentToStandardOutput(output, qslWarnings);
    }
    const ProfileResult result = CProfileWriter::Write(request);
    if (!result.bOk)
        return Fail(output, result, qsSettings, qsOutput);

    // The version argument is empty, where the package command passes the version of its package.
    // A non-empty identity stands for "signed".
    QJsonObject json = WriteReport(qsOutput, result.qsSha256, edition.Chosen(), QString(), !qsIdentity.isEmpty(),
                                   result.bChanged, qslWarnings);
    // These are the values Choose settled on, so a default or derived identity is visible to the
    // user also when no option named it.
    json.insert(QStringLiteral("identifier"), info.m_qsIdentifier);
    json.insert(QStringLiteral("uuid"), info.m_qsUUID);
    return Succeed(
        output, line.IsSet(QStringLiteral("json")), json,
        WriteSummary(json) << QStringLiteral("identifier %1, UUID %2").arg(info.m_qsIdentifier, info.m_qsUUID));
}
