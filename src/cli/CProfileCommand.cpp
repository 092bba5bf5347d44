#include "cli/CProfileCommand.h"

#include "cli/CSettingsSource.h"
#include "cli/CTemplateCheck.h"
#include "cli/CliSupport.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"
#include "profile/CProfileWriter.h"

#include <QUuid>

QString CProfileCommand::Name() const
{
    return QStringLiteral("profile");
}

QString CProfileCommand::Help() const
{
    return QStringLiteral(
        "usage: orvex-customize profile --settings FILE [--edition editor|reader] [--identifier ID] [--uuid UUID]\n"
        "                               [--sign NAME] [--json] OUT.mobileconfig\n"
        "\n"
        "Writes the configuration profile OUT.mobileconfig with the settings of FILE, as Save does in\n"
        "profile mode. A profile given as FILE keeps its identifier and UUID; a settings file gets a new\n"
        "identifier made of this computer's host name and a new UUID.\n"
        "\n"
        "  --settings FILE   a settings file (ProfStore.xml) or a configuration profile\n"
        "  --edition E       editor or reader; by default FILE decides, and must agree\n"
        "  --identifier ID   the profile's identifier, so that installing it replaces the installed one\n"
        "  --uuid UUID       the profile's UUID\n"
        "  --sign NAME       sign the profile with the code-signing identity NAME\n"
        "  --json            print the result as one JSON object\n"
        "  --quiet           print only errors\n"
        "  --verbose         print the engine's log and the tools' messages on standard error\n");
}

QVector<CCommandLine::Option> CProfileCommand::Options() const
{
    return {{QStringLiteral("settings"), true},
            {QStringLiteral("edition"), true},
            {QStringLiteral("identifier"), true},
            {QStringLiteral("uuid"), true},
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
    QString qsError;
    CEditionChoice edition;
    if (!edition.AddOption(line, &qsError) || !CheckOutputPath(qsOutput, {qsSettings}, &qsError))
        return Fail(output, kStatusBadInput, QString(), qsError);
    const bool bIdentifier = line.IsSet(QStringLiteral("identifier"));
    const QString qsIdentifier = line.Value(QStringLiteral("identifier"));
    if (bIdentifier && qsIdentifier.trimmed().isEmpty())
        return Fail(output, kStatusBadInput, QString(), QStringLiteral("--identifier is blank"));
    const QUuid uuid(line.Value(QStringLiteral("uuid")));
    if (line.IsSet(QStringLiteral("uuid")) && uuid.isNull())
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("--uuid \"%1\" is not a UUID").arg(line.Value(QStringLiteral("uuid"))));
    if (line.IsSet(QStringLiteral("sign"))) {
        if (!CheckToolPath(Tool::Security))
            return Fail(output, kStatusWorkFailed, ToolPath(Tool::Security), MissingToolReason(Tool::Security));
        if (!CProfileGenerator::GetSignIDs().contains(qsIdentity))
            return Fail(output, kStatusBadInput, QString(),
                        QStringLiteral("no valid code-signing identity is named \"%1\"").arg(qsIdentity));
    }

    SettingsSource source;
    if (!CSettingsSource::Read(qsSettings, &source, &qsError))
        return Fail(output, kStatusBadInput, qsSettings, qsError);
    if (!edition.Add(source.bIsEditor, source.Description(qsSettings), &qsError))
        return Fail(output, kStatusBadInput, qsSettings, qsError);
    const bool bIsEditor = edition.IsEditor();
    const QStringList qslWarnings = CTemplateCheck::UnknownNames(source.data, bIsEditor);

    // The identity under which the profile installs: as given, else the source
    // profile's, else a new one as the window makes it.
    EditorXmlProfileInfo& info = source.data.m_profileInfo;
    if (bIdentifier)
        info.m_qsIdentifier = qsIdentifier;
    if (!uuid.isNull())
        info.m_qsUUID = uuid.toString(QUuid::WithoutBraces).toUpper();
    if (info.m_qsIdentifier.isEmpty() || info.m_qsUUID.isEmpty()) {
        QString qsNewUuid;
        const QString qsNewIdentifier = CProfileGenerator::GenPayloadIdentifier(qsNewUuid);
        if (info.m_qsIdentifier.isEmpty())
            info.m_qsIdentifier = qsNewIdentifier;
        if (info.m_qsUUID.isEmpty())
            info.m_qsUUID = qsNewUuid;
    }

    ProfileWriteRequest request;
    request.qsOutput = qsOutput;
    request.pData = &source.data;
    request.bIsEditor = bIsEditor;
    request.qsSignIdentity = qsIdentity;
    const ProfileResult result = CProfileWriter::Write(request);
    if (!result.bOk)
        return Fail(output, result, qsSettings, qsOutput);

    QJsonObject json = WriteReport(qsOutput, result.qsSha256, bIsEditor, QString(), !qsIdentity.isEmpty(),
                                   result.bChanged, qslWarnings);
    json.insert(QStringLiteral("identifier"), info.m_qsIdentifier);
    json.insert(QStringLiteral("uuid"), info.m_qsUUID);
    return Succeed(
        output, line.IsSet(QStringLiteral("json")), json,
        WriteSummary(json) << QStringLiteral("identifier %1, UUID %2").arg(info.m_qsIdentifier, info.m_qsUUID));
}
