#pragma once

#include "settings/Edition.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class CCliOutput;
class CCommandLine;
class QDomElement;
struct WorkResult;

// Exit statuses of orvex-customize.
enum CliStatus
{
    kStatusSuccess = 0,
    kStatusWorkFailed = 1,    // a tool or a write failed
    kStatusDiffers = 1,       // diff: the settings differ
    kStatusBadInput = 2,      // usage error, or a file that is missing, malformed, hostile or of the wrong edition
    kStatusInterrupted = 128, // plus the signal that stopped the work (SIGINT, SIGTERM, SIGHUP)
};

// Prints the failure's line and gives its status, for "return Fail(...)". After a request
// to stop the line says so instead, and the status is kStatusInterrupted plus the signal.
int Fail(CCliOutput& output, CliStatus status, const QString& qsFile, const QString& qsReason);
// The same for the engine's failed work: bad input names qsInput (status 2), failed work
// qsOutput (status 1); a reason that starts with qsOutput (an output refused) names it.
int Fail(CCliOutput& output, const WorkResult& result, const QString& qsInput, const QString& qsOutput);
// The warnings found before the work: noted for the JSON object of a failure, and with
// --strict a failure themselves (status 2, about qsFile), so nothing is written. Gives
// kStatusSuccess when the work may go on, else the status to end with.
int CheckWarnings(CCliOutput& output, const QStringList& qslWarnings, const QString& qsFile);
// Ends a command that ran to its end: the warnings of the report (after the work, so a
// failure stays one line), then the report as JSON with bJson, else the summary; gives
// nStatus. With --strict, warnings make it a failure instead (status 2).
int Succeed(CCliOutput& output, bool bJson, const QJsonObject& report, const QStringList& qslSummary,
            int nStatus = kStatusSuccess);

// The edition as the sources of a command give it. Every source must agree with the
// ones before it; a contradiction names both.
class CEditionChoice
{
public:
    // qsSource is what the edition was found in: "--edition", "the package X.pkg".
    bool Add(Edition edition, const QString& qsSource, QString* pqsError);
    // Adds --edition when it is given; false with the reason for a value other than
    // "editor" or "reader".
    bool AddOption(const CCommandLine& line, QString* pqsError);

    bool IsKnown() const { return m_bKnown; }
    // The edition chosen; the editor while none is known.
    Edition Chosen() const { return m_edition; }

private:
    bool m_bKnown = false;
    Edition m_edition = Edition::Editor;
    QString m_qsSource;
};

// "-" as OUT: the output goes to standard output, unstaged; only OUT may be "-".
bool IsStandardOutput(const QString& qsOutput);
// With "-" as OUT nothing else may go to standard output: false, with the reason, for --json.
bool CheckStandardOutputAllowed(const CCommandLine& line, QString* pqsError);
// Ends a command whose output went to standard output: its warnings on standard error.
int SentToStandardOutput(CCliOutput& output, const QStringList& qslWarnings);
// An output must be in an existing folder, be nothing yet or a regular file (a symbolic
// link, such as /dev/stdout, even to a regular file, a folder, a named pipe, a socket or a
// device is refused), and be none of the inputs (which are never written). "-" is refused:
// where standard output is meant, the command checks IsStandardOutput first.
bool CheckOutputPath(const QString& qsOutput, const QStringList& qslInputs, QString* pqsError);

// What every writing command reports: output, sha256 (of the bytes put in place, as the
// work gives it), edition, version (null when empty), signed, changed and warnings.
QJsonObject WriteReport(const QString& qsOutput, const QString& qsSha256, Edition edition, const QString& qsVersion,
                        bool bSigned, bool bChanged, const QStringList& qslWarnings);
// The same as a few lines for a person.
QStringList WriteSummary(const QJsonObject& report);

// Visits every element below root, parents before their children, without recursion
// (the trees come from outside). An element for which bKeep is false is left out with
// everything under it; an empty bKeep keeps all.
void VisitElements(const QDomElement& root, const std::function<bool(const QDomElement&)>& bKeep,
                   const std::function<void(const QDomElement&)>& visit);
