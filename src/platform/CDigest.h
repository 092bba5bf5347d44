#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

struct evp_md_ctx_st;

// A message digest of OpenSSL chosen by the style name a xar table of contents uses
// ("sha1", "md5", "sha256", "sha512"; case does not matter).
class CDigest
{
public:
    CDigest();
    ~CDigest();
    CDigest(const CDigest&) = delete;
    CDigest& operator=(const CDigest&) = delete;

    // False when the style is unknown or OpenSSL cannot start the digest.
    bool Init(const QString& qsStyle);
    void Update(const void* pData, std::size_t nSize);
    // The digest of everything fed since Init, in lower-case hexadecimal; empty on failure.
    QByteArray FinalHex();
    // Length of the style's digest in bytes; 0 when the style is unknown.
    static int SizeOf(const QString& qsStyle);

    // The SHA-256 the tool reports of an output, in lower-case hexadecimal: of bytes, and
    // of the file open as nFd from its start to its end (read in pieces); empty on failure.
    static QByteArray Sha256Hex(const QByteArray& baData);
    static QByteArray Sha256HexOfFile(int nFd);

private:
    evp_md_ctx_st* m_pContext = nullptr;
    bool m_bOk = false;
};
