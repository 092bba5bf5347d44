#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The code-signing identities that `security find-identity -v -p codesigning`
// lists, and which of them the tool offers for signing. A line of the listing is
//   "  1) <40 hex digits> "<name>"" with an optional status after the closing
// quote, such as " (CSSMERR_TP_CERT_EXPIRED)"; identities with such a status are
// not offered. The stand-in of the security tool also reports each identity it
// leaves out on standard error, as kSkippedIdentityNote and the reason.
class CSignIdentities
{
public:
    struct Identity
    {
        QString m_qsName;   // the text between the first and the last double quote
        QString m_qsHash;   // the certificate's SHA-1 as listed; empty when the line has none
        QString m_qsStatus; // the CSSMERR_ code after the name; empty for a valid identity
    };

    // Reads the standard output and standard error of one find-identity run.
    static CSignIdentities Parse(const QByteArray& baStdOut, const QByteArray& baStdErr);

    // Identities without a status, in the listing's order.
    QList<Identity> Offered() const;
    // One reason per identity that is not offered.
    QStringList Skipped() const;
    // How many listed identities, offered or not, carry qsName.
    int CountNamed(const QString& qsName) const;
    // The text that stands for an offered identity: its name, followed by the
    // start of its hash when another offered identity has the same name.
    QString Label(const Identity& identity) const;

private:
    QList<Identity> m_listed;
    QStringList m_qslNotes;
};

// "security: skipped identity: ", the start of a line of the stand-in's standard
// error that names an identity it left out; Apple's tool prints no such line.
extern const QString kSkippedIdentityNote;
