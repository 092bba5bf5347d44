#pragma once

#include "support/ModelFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct EditorXmlData;

// Collects the messages of some logging categories, with their debug output
// switched on, while it lives.
class LogCapture
{
public:
    explicit LogCapture(const QStringList& qslCategories = {QStringLiteral("orvex.profile")});
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Messages() const;
    // True when a message starts with qsPrefix.
    bool Has(const QString& qsPrefix) const;
};

// Strict equality of property-list values: the types must match as well (an int is
// not a qlonglong, a bool not an integer); NaN equals NaN.
bool SameValue(const QVariant& a, const QVariant& b);

// Every field of the model, the ribbon trees as their tag, null state and dictionary,
// so two models compare with one QCOMPARE.
QVariantMap ModelSnapshot(const EditorXmlData& data);

// Runs a program with its output captured; false (reason in *pqsOutput) when it
// fails. *pqsOutput receives standard output and standard error.
bool RunTool(const QString& qsProgram, const QStringList& qslArguments, QString* pqsOutput = nullptr);

// Writes the shell script qsBody to qsPath, executable by its owner; the path,
// or an empty text when it cannot be written.
QString WriteScript(const QString& qsPath, const QString& qsBody);

// A self-signed code-signing certificate and its key, made with the openssl
// command in qsDirectory; a copy of the certificate in qsDirectory/trusted/
// makes it trusted where qsDirectory is the security stand-in's identities
// folder. False when openssl is missing or fails.
bool MakeSigningIdentity(const QString& qsDirectory, QString* pqsCert, QString* pqsKey);
// Signs qsInput into qsOutput as DER CMS signed data with the content inside.
bool SignWithOpenSsl(const QString& qsInput, const QString& qsOutput, const QString& qsCert, const QString& qsKey);
