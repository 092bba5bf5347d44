#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class QJsonObject;

// What the command line prints. Results go to standard output; errors, warnings and
// progress to standard error, each as one line starting with "orvex-customize: ".
//
// Isolate() keeps the two streams for these lines alone: the file descriptors 1 and 2
// that the engine, its log and the programs it runs inherit are pointed elsewhere
// (to /dev/null, or with bVerbose both to standard error, where the log then goes
// too), so nothing but our lines reaches the standard output a pipeline parses, and a
// failure is told in exactly one line.
class CCliOutput
{
public:
    CCliOutput();
    ~CCliOutput();
    CCliOutput(const CCliOutput&) = delete;
    CCliOutput& operator=(const CCliOutput&) = delete;

    void Isolate(bool bVerbose);
    // Only errors, the JSON report and help reach the streams.
    void SetQuiet(bool bQuiet) { m_bQuiet = bQuiet; }
    // --json: a failure prints its JSON object too.
    void SetJson(bool bJson) { m_bJson = bJson; }
    // --progress: the steps are shown also when standard error is no terminal (a CI log).
    void SetProgress(bool bProgress) { m_bProgress = bProgress; }
    // --strict: every warning is a failure.
    void SetStrict(bool bStrict) { m_bStrict = bStrict; }
    bool IsStrict() const { return m_bStrict; }
    // The warnings found so far, which the JSON object of a failure lists.
    void NoteWarnings(const QStringList& qslWarnings) { m_qslWarnings = qslWarnings; }

    // The one line of a failure: the file it is about and why. A reason that starts with
    // the file's name is not prefixed with it again. With --json the failure is also
    // printed on standard output as {"error": {"file", "reason", "exit"}, "warnings": [...]}
    // (file null when the failure is about no file).
    void Error(const QString& qsFile, const QString& qsReason, int nStatus);
    void Warning(const QString& qsWarning);
    // What the work did beside what was asked, worth knowing but no warning: --strict
    // does not refuse it.
    void Note(const QString& qsNote);
    // On a terminal, a long step prints its name when it starts and its time when it ends.
    void StepStarted(const QString& qsStep);
    void StepFinished();

    // Text for standard output: the human summary (not when quiet).
    void Summary(const QStringList& qslLines);
    // Help, the version and the JSON report, whatever the quiet switch says.
    void Print(const QString& qsText);
    void PrintJson(const QJsonObject& object);
    // An output written to standard output ("-" as OUT), byte for byte; false, with the
    // reason, when not all of it could be written (a closed pipe, a full disk).
    bool WriteOutput(const char* pData, qint64 nSize, QString* pqsError);

private:
    void WriteLine(int nFd, const QString& qsLine);

    int m_nOut = -1;
    int m_nErr = -1;
    bool m_bQuiet = false;
    bool m_bJson = false;
    bool m_bProgress = false;
    bool m_bStrict = false;
    QStringList m_qslWarnings;
    bool m_bStepOpen = false;
    QElapsedTimer m_stepTimer;
};
