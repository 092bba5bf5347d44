#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What `pkgutil --check-signature PKG` says of a package, read from its output. The
// reader accepts the shapes macOS prints (the status lines of its versions, the
// notarization and time-stamp lines that appear only when they apply, the SHA-256
// block or the older one-line SHA-1 fingerprint) and those of the stand-in. The
// token fields are not pkgutil's: ReadToken() fills them from the package.
struct PackageSignature
{
    enum class Status
    {
        Unknown,     // no status line this reader knows
        NoSignature, // "no signature"
        Trusted,     // "signed by a certificate trusted by ...", "signed by a developer certificate ..."
        Untrusted,   // "signed by untrusted certificate"
        Expired,     // "signed by a certificate that has since expired"
        Invalid,     // "invalid signature"
        Damaged,     // "package is invalid (checksum did not verify)"
    };
    struct Certificate
    {
        QString qsName;
        QString qsExpires;     // as printed, "2027-06-20 13:15:02 +0000"
        QString qsFingerprint; // upper-case hex without spaces
        bool bSha256 = true;   // false for the older SHA-1 fingerprint
    };

    Status status = Status::Unknown;
    QString qsStatusText; // the words after "Status: "
    QString qsNotarization;
    QString qsTimestamp; // the time of a trusted time stamp; empty without one
    QVector<Certificate> chain;
    // The tool's own first line on standard error, without its name in front: which
    // check failed, where the tool says so ("the RSA signature does not verify").
    QString qsToolMessage;
    // The time-stamp token the CMS signature carries, trusted or not, as the package
    // itself says (pkgutil prints only the time of a trusted one): its time, in the shape
    // pkgutil prints times, and its authority's name. Empty without a token.
    QString qsTokenTime;
    QString qsTokenAuthority;

    // A signature that verifies: trusted, untrusted or expired.
    bool Verifies() const;
    static PackageSignature Parse(const QByteArray& baOutput);
    // Reads the time-stamp token of the package's CMS signature into the token fields;
    // they stay empty when there is none or it cannot be read.
    void ReadToken(const QString& qsPackage);
};
