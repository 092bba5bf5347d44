/*
 * Turns pkgutil's printed text into a PackageSignature and adds what the package itself says of
 * its time stamp. Parse goes through the output line by line, with one flag for being inside the
 * certificate chain and one for a fingerprint that runs over several lines. ReadToken opens the
 * package and changes only the token fields. Parse returns a new value with those fields empty, so
 * ReadToken is to be called on its result.
 */
#include "package/PackageSignature.h"

#include "formats/CXarReader.h"
#include "platform/LogCategories.h"
#include "signing/CTimestampToken.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A chain longer than this is not one a signature carries; the rest is ignored.
constexpr int kMaxCertificates = 16;

PackageSignature::Status StatusOf(const QString& qsText)
{
    if (qsText == QLatin1String("no signature"))
        return PackageSignature::Status::NoSignature;
    // Matched by its beginning, since the cause follows in parentheses.
    if (qsText.startsWith(QLatin1String("package is invalid")))
        return PackageSignature::Status::Damaged;
    if (qsText == QLatin1String("invalid signature"))
        return PackageSignature::Status::Invalid;
    // Wording that is not known stops here as Unknown and cannot reach the Trusted at the end.
    if (!qsText.startsWith(QLatin1String("signed ")))
        return PackageSignature::Status::Unknown;
    // Tested before "expired", so a text with both words counts as Untrusted.
    if (qsText.contains(QLatin1String("untrusted")))
        return PackageSignature::Status::Untrusted;
    if (qsText.contains(QLatin1String("expired")))
        return PackageSignature::Status::Expired;
    // What is left counts as trusted, for example "signed by a developer certificate ...".
    return PackageSignature::Status::Trusted;
}

} // namespace

bool PackageSignature::Verifies() const
{
    // Says nothing about trust in the certificate; a caller that needs it must look at status.
    // Unknown does not count as verified.
    return status == Status::Trusted || status == Status::Untrusted || status == Status::Expired;
}

PackageSignature PackageSignature::Parse(const QByteArray& baOutput)
{
    static const QRegularExpression reCertificate(QStringLiteral("^\\s*(\\d+)\\. (.*)$"));
    static const QRegularExpression reHexPairs(QStringLiteral("^(?:[0-9A-Fa-f]{2} ?)+$"));

    PackageSignature signature;
    bool bInChain = false;
    bool bInFingerprint = false;
    const QStringList qslLines = QString::fromUtf8(baOutput).split(QLatin1Char('\n'));
    for (const QString& qsRawLine : qslLines) {
        const QString qsLine = qsRawLine.trimmed();
        // Collects a fingerprint over its lines: "3a 5f" and then "C0 11" become "3A5FC011".
        if (bInFingerprint && reHexPairs.match(qsLine).hasMatch() && !signature.chain.isEmpty()) {
            signature.chain.last().qsFingerprint += QString(qsLine).remove(QLatin1Char(' ')).toUpper();
            continue;
        }
        // The first line that is not hex ends the fingerprint and is still read as an ordinary
        // line below.
        bInFingerprint = false;
        if (qsLine.startsWith(QLatin1String("Status: "))) {
            signature.qsStatusText = qsLine.mid(8).trimmed();
            signature.status = StatusOf(signature.qsStatusText);
        } else if (qsLine.startsWith(QLatin1String("Notarization: "))) {
            signature.qsNotarization = qsLine.mid(14).trimmed();
        } else if (qsLine.startsWith(QLatin1String("Signed with a trusted timestamp on: "))) {
            signature.qsTimestamp = qsLine.mid(36).trimmed();
        } else if (qsLine == QLatin1String("Certificate Chain:")) {
            bInChain = true;
        } else if (!bInChain) { // NOLINT(bugprone-branch-clone): skipped like those before the first certificate
            continue;
        } else if (const QRegularExpressionMatch match = reCertificate.match(qsLine); match.hasMatch()) {
            // Leaves the loop over the lines, so after 16 certificates nothing further in the
            // output is read.
            if (signature.chain.size() >= kMaxCertificates)
                break;
            signature.chain.append(Certificate{match.captured(2).trimmed(), QString(), QString(), true});
        } else if (signature.chain.isEmpty()) {
            // Skips lines between the heading and the first certificate; the branches below call
            // last(), which needs a chain that is not empty.
            continue;
        } else if (qsLine.startsWith(QLatin1String("Expires: "))) {
            signature.chain.last().qsExpires = qsLine.mid(9).trimmed();
        } else if (qsLine.compare(QLatin1String("SHA256 Fingerprint:"), Qt::CaseInsensitive) == 0) {
            bInFingerprint = true;
        } else if (qsLine.startsWith(QLatin1String("SHA1 fingerprint:"), Qt::CaseInsensitive)) {
            // The older form has its digits on the label's own line, so they are assigned, not
            // collected.
            signature.chain.last().qsFingerprint = qsLine.mid(17).remove(QLatin1Char(' ')).toUpper();
            signature.chain.last().bSha256 = false;
        }
    }
    return signature;
}

void PackageSignature::ReadToken(const QString& qsPackage)
{
    // Cleared first, so that an early return leaves no values of a previous call.
    qsTokenTime.clear();
    qsTokenAuthority.clear();
    CXarReader reader;
    if (!reader.Open(qsPackage))
        return;
    for (const XarSignature& signature : reader.Signatures()) {
        // Other signatures are passed over; the first complete CMS one decides, and each path
        // after this check returns.
        if (signature.qsElement != QLatin1String(Xar::kExtraSignatureElement) ||
            signature.qsStyle.compare(QLatin1String("CMS"), Qt::CaseInsensitive) != 0 || !signature.bComplete)
            continue;
        QByteArray baCms;
        CTimestampToken token;
        if (!reader.ReadHeap(signature.nOffset, signature.nSize, Xar::kMaxCmsSignatureBytes, &baCms))
            return;
        // A false without an error text is not logged; only a token that could not be read is
        // worth a warning.
        if (!token.ReadFromSignature(baCms)) {
            if (!token.ErrorString().isEmpty())
                qCWarning(lcPackage).noquote()
                    << "The time stamp of" << qsPackage << "cannot be read:" << token.ErrorString();
            return;
        }
        qsTokenTime = CTimestampToken::TimeText(token.Time());
        qsTokenAuthority = token.Authority();
        return;
    }
}
