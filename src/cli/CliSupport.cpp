/*
 * Turns the outcome of a command into printed lines and an exit status, and holds the checks and
 * report builders that commands share. Failures go through the first Fail, so a request to stop
 * overrides whatever status the caller chose. Warnings known before the work pass through
 * CheckWarnings and those in a finished report through Succeed; with --strict both lead to
 * StrictFailure. WriteReport builds an object that Succeed can print and WriteSummary reads back
 * as text, so a key renamed in one must be renamed in the other.
 */
#include "cli/CliSupport.h"

#include "cli/CCliOutput.h"
#include "cli/CCommandLine.h"
#include "platform/CDigest.h"
#include "platform/COutputFile.h"
#include "platform/Interruption.h"
#include "platform/WorkResult.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QJsonArray>
#include <QVector>

int Fail(CCliOutput& output, CliStatus status, const QString& qsFile, const QString& qsReason)
{
    // A failure after a request to stop is that stop, whatever step noticed it.
    if (IsInterrupted()) {
        // The usual shell convention: SIGINT, number 2, gives 130 and SIGTERM, number 15, gives
        // 143.
        const int nStatus = kStatusInterrupted + InterruptionSignal();
        // The empty name replaces qsFile, since the stop is not about the file that was being
        // worked on.
        output.Error(QString(), InterruptionReason(), nStatus);
        return nStatus;
    }
    output.Error(qsFile, qsReason, status);
    return status;
}

int Fail(CCliOutput& output, const WorkResult& result, const QString& qsInput, const QString& qsOutput)
{
    // An output refused is named by its reason already.
    const bool bBadInput = result.failure == WorkResult::Failure::BadInput;
    // This changes the file named, not the status: with out.pkg as output, a bad-input reason
    // starting with "out.pkg" is reported about out.pkg and still gives 2.
    const bool bAboutOutput = result.qsReason.startsWith(qsOutput);
    return Fail(output, bBadInput ? kStatusBadInput : kStatusWorkFailed,
                bAboutOutput ? qsOutput : (bBadInput ? qsInput : qsOutput), result.qsReason);
}

namespace {

// The failure --strict makes of warnings: the first is the reason, the others are counted.
int StrictFailure(CCliOutput& output, const QStringList& qslWarnings, const QString& qsFile)
{
    // Succeed comes here without having noted its warnings, so they are noted before Fail prints.
    output.NoteWarnings(qslWarnings);
    // first() needs a non-empty list, which both callers check. Warnings a, b and c give
    // "--strict: a (and 2 more warnings)".
    QString qsReason = QStringLiteral("--strict: %1").arg(qslWarnings.first());
    if (qslWarnings.size() > 1)
        qsReason += QStringLiteral(" (and %1 more warnings)").arg(qslWarnings.size() - 1);
    return Fail(output, kStatusBadInput, qsFile, qsReason);
}

} // namespace

int CheckWarnings(CCliOutput& output, const QStringList& qslWarnings, const QString& qsFile)
{
    // Noted before the strict test, so they are also kept when the work goes on and fails later.
    output.NoteWarnings(qslWarnings);
    if (output.IsStrict() && !qslWarnings.isEmpty())
        return StrictFailure(output, qslWarnings, qsFile);
    return kStatusSuccess;
}

int Succeed(CCliOutput& output, bool bJson, const QJsonObject& report, const QStringList& qslSummary, int nStatus)
{
    // A report without this key gives an empty array and counts as having no warnings.
    const QJsonArray warnings = report.value(QStringLiteral("warnings")).toArray();
    // Tested before anything is printed, so a strict failure is not preceded by the report or the
    // summary.
    if (output.IsStrict() && !warnings.isEmpty()) {
        QStringList qslWarnings;
        for (const QJsonValue& warning : warnings)
            qslWarnings << warning.toString();
        return StrictFailure(output, qslWarnings, report.value(QStringLiteral("file")).toString());
    }
    for (const QJsonValue& warning : warnings)
        output.Warning(warning.toString());
    if (bJson)
        output.PrintJson(report);
    else
        output.Summary(qslSummary);
    return nStatus;
}

// The first edition is stored with its source; later calls compare with it and never replace it. A
// conflict leaves the stored choice as it was, and *pqsError is written only then.
bool CEditionChoice::Add(Edition edition, const QString& qsSource, QString* pqsError)
{
    // m_bKnown has to be tested too: m_edition starts as the editor, so a reader given first would
    // otherwise be refused.
    if (m_bKnown && edition != m_edition) {
        *pqsError = QStringLiteral("%1 is for %2, but %3 is for %4")
                        .arg(qsSource, edition.DisplayName(), m_qsSource, m_edition.DisplayName());
        return false;
    }
    if (!m_bKnown) {
        m_bKnown = true;
        m_edition = edition;
        m_qsSource = qsSource;
    }
    return true;
}

bool CEditionChoice::AddOption(const CCommandLine& line, QString* pqsError)
{
    if (!line.IsSet(QStringLiteral("edition")))
        return true;
    const QString qsValue = line.Value(QStringLiteral("edition"));
    const std::optional<Edition> edition = Edition::FromName(qsValue);
    if (!edition) {
        *pqsError = QStringLiteral("--edition is \"%1\"; it must be %2 or %3")
                        .arg(qsValue, Edition(Edition::Editor).Name(), Edition(Edition::Reader).Name());
        return false;
    }
    // Going through Add gives the option no precedence: it conflicts with an earlier source like
    // any other.
    return Add(*edition, QStringLiteral("--edition"), pqsError);
}

bool IsStandardOutput(const QString& qsOutput)
{
    return qsOutput == QLatin1String("-");
}

// Looks at --json alone, so it is meant for after IsStandardOutput has said yes; otherwise it
// would refuse --json with an ordinary file too.
bool CheckStandardOutputAllowed(const CCommandLine& line, QString* pqsError)
{
    if (!line.IsSet(QStringLiteral("json")))
        return true;
    *pqsError = QStringLiteral("--json and - as OUT both write to standard output; give OUT a file name for the "
                               "JSON report");
    return false;
}

// Prints no report or summary, which would mix with the output already sent. It does not look at
// IsStrict: strict warnings have to be stopped earlier, by CheckWarnings.
int SentToStandardOutput(CCliOutput& output, const QStringList& qslWarnings)
{
    for (const QString& qsWarning : qslWarnings)
        output.Warning(qsWarning);
    return kStatusSuccess;
}

bool CheckOutputPath(const QString& qsOutput, const QStringList& qslInputs, QString* pqsError)
{
    if (IsStandardOutput(qsOutput)) {
        *pqsError = QStringLiteral("- (standard output) can only be OUT");
        return false;
    }
    const QFileInfo output(qsOutput);
    if (!COutputFile::CheckTarget(qsOutput, pqsError))
        return false;
    if (!output.absoluteDir().exists()) {
        *pqsError = QStringLiteral("%1 cannot be written: its folder does not exist").arg(qsOutput);
        return false;
    }
    // Empty when the output does not exist yet, hence the isEmpty test below: a missing input also
    // gives an empty path, and the two would compare equal.
    const QString qsCanonical = output.canonicalFilePath();
    // The canonical paths catch an input that is a link to the output; the cleaned absolute paths
    // catch the same place spelled differently, "/t/x/../a.pkg" and "/t/a.pkg", even when no file
    // is there.
    const QString qsAbsolute = QDir::cleanPath(output.absoluteFilePath());
    for (const QString& qsInput : qslInputs) {
        // An empty entry names no file, so callers can pass an optional input that was not given.
        if (qsInput.isEmpty())
            continue;
        const QFileInfo input(qsInput);
        if ((!qsCanonical.isEmpty() && qsCanonical == input.canonicalFilePath()) ||
            qsAbsolute == QDir::cleanPath(input.absoluteFilePath())) {
            *pqsError = QStringLiteral("%1 is also an input, which is never written").arg(qsOutput);
            return false;
        }
    }
    return true;
}

QJsonObject WriteReport(const QString& qsOutput, const QString& qsSha256, Edition edition, const QString& qsVersion,
                        bool bSigned, bool bChanged, const QStringList& qslWarnings)
{
    // A relative output path is made absolute here, so the report does not depend on the folder
    // the command ran in.
    return QJsonObject{
        {QStringLiteral("output"), QFileInfo(qsOutput).absoluteFilePath()},
        {QStringLiteral("sha256"), qsSha256},
        {QStringLiteral("edition"), edition.Name()},
        {QStringLiteral("version"), qsVersion.isEmpty() ? QJsonValue() : QJsonValue(qsVersion)},
        {QStringLiteral("signed"), bSigned},
        {QStringLiteral("changed"), bChanged},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(qslWarnings)},
    };
}

QStringList WriteSummary(const QJsonObject& report)
{
    // A null version reads back as an empty string, so the line then ends without one.
    const QString qsVersion = report.value(QStringLiteral("version")).toString();
    // The texts are filled in by one arg call, so a "%2" inside a file name is not taken for a
    // placeholder.
    QString qsFirst = QStringLiteral("%1 %2 for %3")
                          .arg(report.value(QStringLiteral("output")).toString(),
                               report.value(QStringLiteral("changed")).toBool() ? QStringLiteral("written")
                                                                                : QStringLiteral("unchanged"),
                               Edition::FromName(report.value(QStringLiteral("edition")).toString())
                                   .value_or(Edition::Editor)
                                   .DisplayName());
    if (!qsVersion.isEmpty())
        qsFirst += QLatin1Char(' ') + qsVersion;
    if (report.value(QStringLiteral("signed")).toBool())
        qsFirst += QStringLiteral(", signed");
    return QStringList{qsFirst, QStringLiteral("sha256 %1").arg(report.value(QStringLiteral("sha256")).toString())};
}

void VisitElements(const QDomElement& root, const std::function<bool(const QDomElement&)>& bKeep,
                   const std::function<void(const QDomElement&)>& visit)
{
    // Used as a stack, so the depth of the tree costs heap memory and not call stack.
    QVector<QDomElement> pending{root};
    while (!pending.isEmpty()) {
        const QDomElement element = pending.takeLast();
        // Compares node identity, not content, so a descendant that looks like root is still
        // visited.
        if (element != root)
            visit(element);
        // Children are pushed last to first so that the first is taken next, which keeps document
        // order: for A (holding A1) and B the visits are A, A1, B. They are read after visit
        // returns, so changes it makes below the element are followed.
        for (QDomElement child = element.lastChildElement(); !child.isNull(); child = child.previousSiblingElement()) {
            if (!bKeep || bKeep(child))
                pending.append(child);
        }
    }
}
