#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The identities that `security find-identity -v -p codesigning` (or -p basic) lists,
// and which of them the tool offers for signing. A line of the listing is
//   "  1) <40 hex digits> "<name>"" with an optional status after the closing
// quote, such as " (CSSMERR_TP_CERT_EXPIRED)"; identities with such a status are
// not offered. Without -v the listing has two parts, all identities (untrusted ones
// with CSSMERR_TP_NOT_TRUSTED) and then the valid ones; only the first is read, up to
// its count line. The stand-in of the security tool also reports each identity it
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

    // Every identity listed, in the listing's order.
    const QList<Identity>& Listed() const { return m_listed; }
    // Identities without a status, in the listing's order.
    QList<Identity> Offered() const;
    // One reason per identity that is not offered.
    QStringList Skipped() const;
    // Of those, the ones the stand-in reported on standard error (files it left out).
    const QStringList& Notes() const { return m_qslNotes; }
    // How many listed identities, offered or not, carry qsName.
    int CountNamed(const QString& qsName) const;
    // The text that stands for an offered identity: its name, followed by the
    // start of its hash when another offered identity has the same name.
    QString Label(const Identity& identity) const;

    // The offered identity that qsNameOrHash stands for: the one whose SHA-1 it is (40
    // hexadecimal digits, in either case), else the one of that name. False, with the
    // reason in *pqsError, when none is offered (with why it is not, when it is listed or
    // left out), or when several listed identities carry the name (the reason names
    // their SHA-1s, by which one of them can be chosen). qsKind names the kind of
    // identity in the reason: "installer", "code-signing".
    bool FindOffered(const QString& qsNameOrHash, const QString& qsKind, Identity* pIdentity, QString* pqsError) const;
    // That reason when several listed identities carry the name qsNameOrHash; else empty.
    QString SharedNameReason(const QString& qsNameOrHash, const QString& qsKind) const;

    // True for 40 hexadecimal digits, which name an identity by its SHA-1.
    static bool IsSha1(const QString& qsText);
    // The identity's status as a word: valid, expired, revoked, untrusted, not-yet-valid,
    // or invalid for a status of another kind.
    static QString StatusWord(const Identity& identity);

private:
    // The listed identities qsNameOrHash stands for, as FindOffered reads it.
    QList<Identity> Matching(const QString& qsNameOrHash) const;

    QList<Identity> m_listed;
    QStringList m_qslNotes;
};

// "security: skipped identity: ", the start of a line of the stand-in's standard
// error that names an identity it left out; Apple's tool prints no such line.
extern const QString kSkippedIdentityNote;
