/*
 * Reports a package's signature, first as JSON and then, from that JSON alone, as text lines.
 * SignatureJson maps the parsed result to fixed words, turns empty texts into nulls and keeps the
 * order of the certificate chain. SignatureLines reads the same keys back, so the nulls and the
 * choice of the sha256 or sha1 key are a contract between the two.
 */
#include "cli/SignatureReport.h"

#include "package/PackageSignature.h"

#include <QJsonArray>

namespace {

// These words are part of the report's format, apart from the tool's own text in statusText. The
// switch has no default, so compilers that check enum switches can point out a status added later;
// a value that matches no case still gives "unknown".
QString StatusWord(PackageSignature::Status status)
{
    switch (status) {
    case PackageSignature::Status::NoSignature:
        return QStringLiteral("none");
    case PackageSignature::Status::Trusted:
        return QStringLiteral("trusted");
    case PackageSignature::Status::Untrusted:
        return QStringLiteral("untrusted");
    case PackageSignature::Status::Expired:
        return QStringLiteral("expired");
    case PackageSignature::Status::Invalid:
        return QStringLiteral("invalid");
    case PackageSignature::Status::Damaged:
        return QStringLiteral("damaged");
    case PackageSignature::Status::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Null lets a reader of the JSON tell "not known" from a real text; toString turns it back into an
// empty string for the lines.
QJsonValue TextOrNull(const QString& qsText)
{
    return qsText.isEmpty() ? QJsonValue() : QJsonValue(qsText);
}

// "8D:F0:41:…", as certificate viewers show fingerprints.
QString Paired(const QString& qsHex)
{
    // "8DF041" becomes "8D:F0:41". An odd last digit stands alone, and an empty text stays empty.
    QStringList qslPairs;
    for (int i = 0; i < qsHex.size(); i += 2)
        qslPairs << qsHex.mid(i, 2);
    return qslPairs.join(QLatin1Char(':'));
}

// The time stamp: trusted when pkgutil says so, its time and authority from the token.
QJsonValue TimestampJson(const PackageSignature& signature)
{
    // A non-empty qsTimestamp is itself the mark of trust; there is no separate flag.
    const bool bTrusted = !signature.qsTimestamp.isEmpty();
    // Null needs both times missing. An authority without any time is therefore not reported.
    if (!bTrusted && signature.qsTokenTime.isEmpty())
        return QJsonValue();
    // With qsTimestamp empty and a token time T, this gives trusted false and time T.
    return QJsonObject{{QStringLiteral("trusted"), bTrusted},
                       {QStringLiteral("time"), bTrusted ? signature.qsTimestamp : signature.qsTokenTime},
                       {QStringLiteral("authority"), TextOrNull(signature.qsTokenAuthority)}};
}

QString TimestampLine(const QJsonValue& timestamp)
{
    // Covers both the null from TimestampJson and a report without the key.
    if (!timestamp.isObject())
        return QStringLiteral("  no time stamp");
    const QJsonObject stamp = timestamp.toObject();
    const QJsonValue authority = stamp.value(QStringLiteral("authority"));
    // A trusted stamp at T with a null authority reads "time stamp (trusted): T, authority
    // unknown".
    return QStringLiteral("  time stamp %1: %2, authority %3")
        .arg(stamp.value(QStringLiteral("trusted")).toBool() ? QStringLiteral("(trusted)")
                                                             : QStringLiteral("not trusted"),
             stamp.value(QStringLiteral("time")).toString(),
             authority.isString() ? authority.toString() : QStringLiteral("unknown"));
}

} // namespace

QJsonObject SignatureJson(const PackageSignature& signature)
{
    QJsonArray chain;
    for (const PackageSignature::Certificate& certificate : signature.chain) {
        QJsonObject entry{{QStringLiteral("name"), certificate.qsName},
                          {QStringLiteral("expires"), TextOrNull(certificate.qsExpires)}};
        // The key itself says which digest it is. It is inserted even when the fingerprint is
        // null, so SignatureLines can decide by contains alone.
        entry.insert(certificate.bSha256 ? QStringLiteral("sha256") : QStringLiteral("sha1"),
                     TextOrNull(certificate.qsFingerprint));
        chain.append(entry);
    }
    // The signer is the first certificate of the chain, so the chain must start with the signing
    // certificate; an empty chain gives null.
    return QJsonObject{
        {QStringLiteral("status"), StatusWord(signature.status)},
        {QStringLiteral("statusText"), signature.qsStatusText},
        {QStringLiteral("signer"),
         signature.chain.isEmpty() ? QJsonValue() : QJsonValue(signature.chain.first().qsName)},
        {QStringLiteral("chain"), chain},
        {QStringLiteral("timestamp"), TimestampJson(signature)},
        {QStringLiteral("notarization"), TextOrNull(signature.qsNotarization)},
    };
}

QStringList SignatureLines(const QJsonObject& signature)
{
    QStringList qslLines{
        QStringLiteral("  signature: %1").arg(signature.value(QStringLiteral("statusText")).toString())};
    const QJsonArray chain = signature.value(QStringLiteral("chain")).toArray();
    // Without certificates the status line stands alone: a time stamp or notarization present in
    // the JSON is not shown.
    if (chain.isEmpty())
        return qslLines;
    qslLines << QStringLiteral("  signer: %1").arg(signature.value(QStringLiteral("signer")).toString());
    qslLines << TimestampLine(signature.value(QStringLiteral("timestamp")));
    // Null reads as an empty string, and the line is then left out.
    const QString qsNotarization = signature.value(QStringLiteral("notarization")).toString();
    if (!qsNotarization.isEmpty())
        qslLines << QStringLiteral("  notarization: %1").arg(qsNotarization);
    qslLines << QStringLiteral("  chain:");
    int nIndex = 0;
    for (const QJsonValue& value : chain) {
        const QJsonObject certificate = value.toObject();
        const bool bSha256 = certificate.contains(QStringLiteral("sha256"));
        // The number is filled in first and the two texts together afterwards, so a "%3" in a
        // certificate name is not replaced by the expiry. A null expiry leaves nothing after
        // "expires".
        qslLines << QStringLiteral("    %1. %2, expires %3")
                        .arg(++nIndex)
                        .arg(certificate.value(QStringLiteral("name")).toString(),
                             certificate.value(QStringLiteral("expires")).toString())
                 << QStringLiteral("       %1 %2")
                        .arg(bSha256 ? QStringLiteral("SHA-256") : QStringLiteral("SHA-1"),
                             Paired(certificate.value(bSha256 ? QStringLiteral("sha256") : QStringLiteral("sha1"))
                                        .toString()));
    }
    return qslLines;
}
