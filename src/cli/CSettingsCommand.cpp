/*
 * Turns a package, a profile or a settings file into a settings file: the source is read into one
 * data structure, its edition is settled, and the data is serialized anew. The checks of the
 * arguments, the source and the warnings come before the first byte is written, so a run they
 * refuse leaves the output untouched. Each failure returns at once through Fail with its status. A
 * success ends in a report when the output is a file, or in the document itself on standard
 * output.
 */
#include "cli/CSettingsCommand.h"

#include "cli/CCliOutput.h"
#include "cli/CSettingsSource.h"
#include "cli/CTemplateCheck.h"
#include "cli/CliSupport.h"
#include "platform/CDigest.h"
#include "platform/FileOperations.h"
#include "settings/CSettingsFile.h"

QString CSettingsCommand::Name() const
{
    return QStringLiteral("settings");
}

QString CSettingsCommand::Help() const
{
    return QStringLiteral(
        "usage: orvex-customize settings --from FILE [--edition editor|reader] [--json] OUT.xml|-\n"
        "\n"
        "Writes the settings of FILE, a package customized by this tool, a configuration profile or a\n"
        "settings file, as the settings file OUT.xml (ProfStore.xml; - for standard output), which the\n"
        "window can import and the package command can use. A package gives the ProfStore.xml its install\n"
        "scripts carry, with the default viewer and the iManage login method as its install script sets\n"
        "them; a package this tool did not customize carries none and is refused.\n"
        "\n"
        "  --from FILE   a customized package, a configuration profile or a settings file\n"
        "  --edition E   editor or reader; by default FILE decides, and must agree\n"
        "  --json        print the result as one JSON object\n"
        "  --quiet       print only errors\n"
        "  --strict      a warning is a failure (exit 2), and nothing is written\n"
        "  --verbose     print the engine's log on standard error\n");
}

QVector<CCommandLine::Option> CSettingsCommand::Options() const
{
    // Both options take a value. The switches that every command shares, json among them, are
    // added by RunOrvexCustomize before parsing, which is why Run can ask for json though it is
    // not listed here.
    return {{QStringLiteral("from"), true}, {QStringLiteral("edition"), true}};
}

int CSettingsCommand::Run(const CCommandLine& line, CCliOutput& output) const
{
    if (line.Operands().size() != 1 || !line.IsSet(QStringLiteral("from")))
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("settings needs --from FILE and OUT.xml (see orvex-customize settings --help)"));
    const QString qsOutput = line.Operands().at(0);
    const QString qsSource = line.Value(QStringLiteral("from"));
    const bool bToStandardOutput = IsStandardOutput(qsOutput);
    QString qsError;
    CEditionChoice edition;
    // The --edition option goes in before the source is read, so that the edition found in the
    // source is later held against it. Only one of the two output checks runs, depending on
    // whether OUT is a path or standard output.
    if (!edition.AddOption(line, &qsError) ||
        (!bToStandardOutput && !CheckOutputPath(qsOutput, {qsSource}, &qsError)) ||
        (bToStandardOutput && !CheckStandardOutputAllowed(line, &qsError)))
        return Fail(output, kStatusBadInput, QString(), qsError);

    SettingsSource source;
    if (!CSettingsSource::Read(qsSource, &source, &qsError))
        return Fail(output, kStatusBadInput, qsSource, qsError);
    if (!edition.Add(source.edition, source.Description(qsSource), &qsError))
        return Fail(output, kStatusBadInput, qsSource, qsError);
    const QStringList qslWarnings = CTemplateCheck::UnknownNames(source.data, edition.Chosen());
    // A nonzero status ends the command here, before anything is written, as a warning does under
    // --strict. Otherwise the warnings travel on into the report.
    if (const int nStatus = CheckWarnings(output, qslWarnings, qsSource))
        return nStatus;

    // The document is built from the data and not copied from the source, even when the source is
    // a settings file already. A profile leaves qsVersion empty.
    const QByteArray baSettings =
        CSettingsFile::Serialize(CSettingsFile::Build(source.data, edition.Chosen(), source.qsVersion));
    if (bToStandardOutput) {
        if (!output.WriteOutput(baSettings.constData(), baSettings.size(), &qsError))
            return Fail(output, kStatusWorkFailed, qsOutput, qsError);
        return SentToStandardOutput(output, qslWarnings);
    }
    // A file that already holds these bytes is not written again; it counts as written, and
    // bChanged tells the report that nothing changed.
    const bool bChanged = !FileHasContent(qsOutput, baSettings);
    const WriteResult written = bChanged ? WriteFileAtomically(qsOutput, baSettings, &qsError) : WriteResult::Written;
    // Refused is put down to the output path given, so it counts as bad input; other failures
    // count as failed work.
    if (written != WriteResult::Written)
        return Fail(output, written == WriteResult::Refused ? kStatusBadInput : kStatusWorkFailed, qsOutput, qsError);

    // The digest is taken from the bytes in memory, which the file holds in both cases: just
    // written, or found equal.
    const QJsonObject json = WriteReport(qsOutput, QString::fromLatin1(CDigest::Sha256Hex(baSettings)),
                                         edition.Chosen(), source.qsVersion, false, bChanged, qslWarnings);
    return Succeed(output, line.IsSet(QStringLiteral("json")), json, WriteSummary(json));
}
