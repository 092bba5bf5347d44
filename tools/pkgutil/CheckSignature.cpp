/*
 * Reports on a package's signature. CPackageSignatureCheck does the judging against the trust
 * store; the code here turns its status, time stamp and chain into text. The report is gathered as
 * a list of lines and printed in one go on standard output, while reasons go out through
 * PrintStandInMessage. The exit status follows from the check's status and from whether the output
 * could be written.
 */
#include "pkgutil/CheckSignature.h"

#include "StandInMessages.h"
#include "keychain/CPackageSignatureCheck.h"
#include "keychain/IdentityStore.h"
#include "signing/CTimestampToken.h"

#include <QFileInfo>
#include <QStringList>

#include <openssl/evp.h>

#include <cstdio>

namespace {

// A SHA-256 digest has 32 pairs, so the lines hold 22 and 10, or 65 and 29 characters with the
// spaces.
constexpr int kFirstLinePairs = 22;

// The words for a package that cannot be read: its reason without the package's name in
// front, as a clause ("the table of contents is not well-formed XML at line 1, ...").
QString MalformedText(const QString& qsPackage, QString qsReason)
{
    // The 2 covers the colon and the space. With the package "/tmp/a.pkg", the reason "/tmp/a.pkg:
    // The header is short." ends up as "the header is short".
    if (qsReason.startsWith(qsPackage + QStringLiteral(": ")))
        qsReason.remove(0, qsPackage.size() + 2);
    if (qsReason.endsWith(QLatin1Char('.')))
        qsReason.chop(1);
    // An empty reason has no first character to change.
    if (!qsReason.isEmpty())
        qsReason[0] = qsReason.at(0).toLower();
    return QStringLiteral("package is invalid (%1)").arg(qsReason);
}

QString StatusText(const CPackageSignatureCheck& check, const QString& qsPackage)
{
    switch (check.GetStatus()) {
    case CPackageSignatureCheck::Status::NoSignature:
        return QStringLiteral("no signature");
    case CPackageSignatureCheck::Status::Damaged:
        return QStringLiteral("package is invalid (checksum did not verify)");
    case CPackageSignatureCheck::Status::Malformed:
        return MalformedText(qsPackage, check.Reason());
    case CPackageSignatureCheck::Status::Invalid:
        return QStringLiteral("invalid signature");
    case CPackageSignatureCheck::Status::Untrusted:
        return QStringLiteral("signed by untrusted certificate");
    case CPackageSignatureCheck::Status::Expired:
        return QStringLiteral("signed by a certificate that has since expired");
    case CPackageSignatureCheck::Status::Trusted:
        return QStringLiteral("signed by a certificate trusted by the system");
    // CheckSignature returns before asking for this text, so the empty string is not printed.
    case CPackageSignatureCheck::Status::NotAPackage:
        break;
    }
    return QString();
}

// The common name, or the whole subject with anything unprintable escaped.
QString DisplayName(X509* pCert)
{
    const QString qsName = CommonName(pCert);
    if (!qsName.isEmpty())
        return qsName;
    BioPtr pOut(BIO_new(BIO_s_mem()));
    if (!pOut || X509_NAME_print_ex(pOut.get(), X509_get_subject_name(pCert), 0, XN_FLAG_RFC2253) < 0)
        return QStringLiteral("(no name)");
    char* pData = nullptr;
    const long nLength = BIO_get_mem_data(pOut.get(), &pData);
    // The bytes belong to the BIO and have no terminator, so they are copied by length before pOut
    // frees them.
    return QString::fromUtf8(pData, int(nLength));
}

// ASN1_TIME_to_tm yields UTC, which is why the offset is fixed text. struct tm counts years from
// 1900 and months from 0: 125 and 0 print as 2025-01.
QString Expiry(X509* pCert)
{
    struct tm time = {};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(pCert), &time) != 1)
        return QStringLiteral("(unknown)");
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d +0000", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                             time.tm_hour, time.tm_min, time.tm_sec);
}

// 32 bytes as upper-case hex pairs, 22 on the first line and the rest on the second.
QStringList FingerprintLines(X509* pCert)
{
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (!X509_digest(pCert, EVP_sha256(), aDigest, &nLength))
        return {QStringLiteral("(unknown)")};
    QStringList qslPairs;
    for (unsigned int i = 0; i < nLength; ++i)
        qslPairs << QString::asprintf("%02X", aDigest[i]);
    return {qslPairs.mid(0, kFirstLinePairs).join(QLatin1Char(' ')),
            qslPairs.mid(kFirstLinePairs).join(QLatin1Char(' '))};
}

} // namespace

// A file that is no flat package gets only a message. The other statuses get the full report, even
// when the result is a failure.
int CheckSignature(const QString& qsPackage)
{
    const X509StorePtr pStore = TrustStore();
    if (!pStore) {
        PrintStandInMessage(QStringLiteral("cannot make a certificate store: %1").arg(TakeOpenSslErrors()));
        return 1;
    }
    CPackageSignatureCheck check;
    check.Check(qsPackage, pStore.get());
    const CPackageSignatureCheck::Status status = check.GetStatus();
    if (status == CPackageSignatureCheck::Status::NotAPackage) {
        PrintStandInMessage(QStringLiteral("%1 is not a flat package: %2").arg(qsPackage, check.Reason()));
        return 1;
    }
    // For a malformed package the reason appears twice: as given here, and reworded in the status
    // line.
    if (!check.Reason().isEmpty())
        PrintStandInMessage(check.Reason());

    QStringList qslLines{QStringLiteral("Package \"%1\":").arg(QFileInfo(qsPackage).fileName()),
                         QStringLiteral("   Status: %1").arg(StatusText(check, qsPackage))};
    // An invalid date means there is no time stamp to show, and the line is left out.
    if (check.Timestamp().isValid())
        qslLines << QStringLiteral("   Signed with a trusted timestamp on: %1")
                        .arg(CTimestampToken::TimeText(check.Timestamp()));
    if (!check.Chain().empty())
        qslLines << QStringLiteral("   Certificate Chain:");
    int nIndex = 0;
    for (const X509Ptr& pCert : check.Chain()) {
        // The rule separates certificates, so none comes before the first.
        if (nIndex > 0)
            qslLines << QStringLiteral("       ") + QString(72, QLatin1Char('-'));
        // The number goes in before the name, so a percent sign in a certificate's name is not
        // taken for a placeholder.
        qslLines << QStringLiteral("    %1. %2").arg(++nIndex).arg(DisplayName(pCert.get()))
                 << QStringLiteral("       Expires: %1").arg(Expiry(pCert.get()))
                 << QStringLiteral("       SHA256 Fingerprint:");
        for (const QString& qsLine : FingerprintLines(pCert.get()))
            qslLines << QStringLiteral("           ") + qsLine;
    }
    // An empty last element makes the join end in a newline, which with the one from printf leaves
    // a blank line after the chain.
    if (!check.Chain().empty())
        qslLines << QString();
    std::printf("%s\n", qUtf8Printable(qslLines.join(QLatin1Char('\n'))));
    // Buffered output may fail only when flushed, for example on a full disk. A report that did
    // not get out must not exit with 0.
    if (std::fflush(stdout) != 0)
        return 1;
    // Success means that the signature verifies, not that its signer is trusted; a caller that
    // needs trust has to read the status line.
    const bool bVerified = status == CPackageSignatureCheck::Status::Trusted ||
                           status == CPackageSignatureCheck::Status::Expired ||
                           status == CPackageSignatureCheck::Status::Untrusted;
    return bVerified ? 0 : 1;
}
