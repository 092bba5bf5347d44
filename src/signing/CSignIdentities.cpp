/*
 * Reads the identity listing of the security tool and answers questions about it: which identities
 * can be used, why others cannot, and which one a name or SHA-1 means. Parse fills two lists, the
 * identities in listing order and the tool's notes on what it skipped, and the const methods read
 * them. An empty status means valid throughout. FindOffered brings the parts together: it refuses
 * a shared name through SharedNameReason, picks through Matching and explains a refusal through
 * Skipped.
 */
#include "signing/CSignIdentities.h"

#include <QRegularExpression>

const QString kSkippedIdentityNote = QStringLiteral("security: skipped identity: ");

namespace {

// How many hex digits of the hash tell two identities of one name apart.
constexpr int kHashLabelDigits = 8;

const QString kExpired = QStringLiteral("CSSMERR_TP_CERT_EXPIRED");
const QString kRevoked = QStringLiteral("CSSMERR_TP_CERT_REVOKED");
const QString kNotValidYet = QStringLiteral("CSSMERR_TP_CERT_NOT_VALID_YET");
const QString kNotTrusted = QStringLiteral("CSSMERR_TP_NOT_TRUSTED");

// A status code in words, for the line that says why an identity is not offered.
QString StatusInWords(const QString& qsStatus)
{
    if (qsStatus == kExpired)
        return QStringLiteral("certificate expired");
    if (qsStatus == kRevoked)
        return QStringLiteral("certificate revoked");
    if (qsStatus == kNotValidYet)
        return QStringLiteral("certificate not valid yet");
    if (qsStatus == kNotTrusted)
        return QStringLiteral("certificate not trusted");
    // A code without a wording here is shown as the tool printed it.
    return qsStatus;
}

} // namespace

CSignIdentities CSignIdentities::Parse(const QByteArray& baStdOut, const QByteArray& baStdErr)
{
    // Run on the text before the first quote, where the hash must come last: in 1) HASH "NAME" the
    // leading number is passed over. Without 40 digits there the capture, and so the hash, is
    // empty.
    static const QRegularExpression reHash(QStringLiteral("\\b([0-9A-Fa-f]{40})\\s*$"));
    static const QRegularExpression reStatus(QStringLiteral("CSSMERR_[A-Z0-9_]+"));
    // Matches both "2 identities found" and "2 valid identities found". Reading on past the first
    // count would list valid identities twice, and Matching would then find two for one name.
    static const QRegularExpression reCount(QStringLiteral("^\\s*\\d+ (valid )?identities found"));

    CSignIdentities identities;
    const QStringList qslLines = QString::fromUtf8(baStdOut).split(QLatin1Char('\n'));
    for (const QString& qsLine : qslLines) {
        // The first count ends the listing; without -v the valid identities follow again.
        if (reCount.match(qsLine).hasMatch())
            break;
        // A name lies between the first and the last double quote; lines without
        // a pair of quotes (the count of identities) hold none.
        const int nFirst = qsLine.indexOf(QLatin1Char('"'));
        const int nLast = qsLine.lastIndexOf(QLatin1Char('"'));
        // A lone quote is found from both ends at the same index, so it counts as no pair.
        if (nFirst < 0 || nLast == nFirst)
            continue;
        Identity identity;
        identity.m_qsName = qsLine.mid(nFirst + 1, nLast - nFirst - 1);
        identity.m_qsHash = reHash.match(qsLine.left(nFirst)).captured(1).toUpper();
        identity.m_qsStatus = reStatus.match(qsLine.mid(nLast + 1)).captured(0);
        identities.m_listed << identity;
    }

    const QStringList qslErrors = QString::fromUtf8(baStdErr).split(QLatin1Char('\n'));
    for (const QString& qsLine : qslErrors) {
        if (qsLine.startsWith(kSkippedIdentityNote))
            identities.m_qslNotes << qsLine.mid(kSkippedIdentityNote.size()).trimmed();
    }
    return identities;
}

QList<CSignIdentities::Identity> CSignIdentities::Offered() const
{
    QList<Identity> offered;
    for (const Identity& identity : m_listed) {
        if (identity.m_qsStatus.isEmpty())
            offered << identity;
    }
    return offered;
}

QStringList CSignIdentities::Skipped() const
{
    QStringList qslSkipped;
    for (const Identity& identity : m_listed) {
        if (!identity.m_qsStatus.isEmpty())
            qslSkipped << QStringLiteral("\"%1\": %2").arg(identity.m_qsName, StatusInWords(identity.m_qsStatus));
    }
    return qslSkipped + m_qslNotes;
}

// Counts listed identities with or without a status, unlike Label, which counts only the offered
// ones.
int CSignIdentities::CountNamed(const QString& qsName) const
{
    int nCount = 0;
    for (const Identity& identity : m_listed) {
        if (identity.m_qsName == qsName)
            ++nCount;
    }
    return nCount;
}

QString CSignIdentities::Label(const Identity& identity) const
{
    int nSameName = 0;
    for (const Identity& offered : Offered()) {
        if (offered.m_qsName == identity.m_qsName)
            ++nSameName;
    }
    // The hash is added only where the name alone would not tell two offered identities apart; an
    // expired namesake does not cause it.
    if (nSameName < 2 || identity.m_qsHash.isEmpty())
        return identity.m_qsName;
    return QStringLiteral("%1 (SHA-1 %2…)").arg(identity.m_qsName, identity.m_qsHash.left(kHashLabelDigits));
}

QList<CSignIdentities::Identity> CSignIdentities::Matching(const QString& qsNameOrHash) const
{
    // Text of 40 hex digits is taken as a hash and not compared with names. Identities with a
    // status match too, so a caller that needs a valid one must check it.
    const bool bHash = IsSha1(qsNameOrHash);
    QList<Identity> matches;
    for (const Identity& identity : m_listed) {
        if (bHash ? identity.m_qsHash.compare(qsNameOrHash, Qt::CaseInsensitive) == 0
                  : identity.m_qsName == qsNameOrHash)
            matches << identity;
    }
    return matches;
}

QString CSignIdentities::SharedNameReason(const QString& qsNameOrHash, const QString& qsKind) const
{
    // The signing tools pick their signer by name: with two of one name, such as a
    // renewed certificate beside the old one, either could sign.
    const QList<Identity> matches = Matching(qsNameOrHash);
    if (matches.size() < 2)
        return QString();
    QStringList qslHashes;
    for (const Identity& identity : matches)
        qslHashes << identity.m_qsHash;
    // The count goes in first by itself; the arg call with several strings then fills %2 to %4 in
    // one pass, so a percent sign in a name is not taken for a marker.
    return QStringLiteral("%1 %2 identities are named \"%3\" (SHA-1 %4); name the one to sign with by its SHA-1")
        .arg(matches.size())
        .arg(qsKind, qsNameOrHash, qslHashes.join(QStringLiteral(", ")));
}

bool CSignIdentities::FindOffered(const QString& qsNameOrHash, const QString& qsKind, Identity* pIdentity,
                                  QString* pqsError) const
{
    // Expired namesakes count here as well: one valid and one expired identity of the same name
    // are refused by name, while the SHA-1 of the valid one gets through.
    const QString qsShared = SharedNameReason(qsNameOrHash, qsKind);
    if (!qsShared.isEmpty()) {
        *pqsError = qsShared;
        return false;
    }
    const QList<Identity> matches = Matching(qsNameOrHash);
    if (matches.size() == 1 && matches.first().m_qsStatus.isEmpty()) {
        *pIdentity = matches.first();
        return true;
    }
    *pqsError = IsSha1(qsNameOrHash)
                    ? QStringLiteral("no valid %1 identity has the SHA-1 %2").arg(qsKind, qsNameOrHash.toUpper())
                    : QStringLiteral("no valid %1 identity is named \"%2\"").arg(qsKind, qsNameOrHash);
    // Skipped lines begin with the quoted name, so a hash must first be turned into the name of
    // its identity. For an expired "A" the reason then ends in ("A": certificate expired).
    const QString qsName = matches.isEmpty() ? qsNameOrHash : matches.first().m_qsName;
    for (const QString& qsSkipped : Skipped()) {
        if (qsSkipped.startsWith(QLatin1Char('"') + qsName + QLatin1Char('"')))
            *pqsError += QStringLiteral(" (%1)").arg(qsSkipped);
    }
    return false;
}

bool CSignIdentities::IsSha1(const QString& qsText)
{
    static const QRegularExpression reSha1(QStringLiteral("^[0-9A-Fa-f]{40}$"));
    return reSha1.match(qsText).hasMatch();
}

QString CSignIdentities::StatusWord(const Identity& identity)
{
    if (identity.m_qsStatus.isEmpty())
        return QStringLiteral("valid");
    if (identity.m_qsStatus == kExpired)
        return QStringLiteral("expired");
    if (identity.m_qsStatus == kRevoked)
        return QStringLiteral("revoked");
    if (identity.m_qsStatus == kNotTrusted)
        return QStringLiteral("untrusted");
    if (identity.m_qsStatus == kNotValidYet)
        return QStringLiteral("not-yet-valid");
    // Any other code is still a status, so it must not read as valid.
    return QStringLiteral("invalid");
}
