/*
 * Computes message digests through OpenSSL's EVP interface. Init picks the algorithm, Update feeds
 * bytes and FinalHex gives the result, in that order. The flag m_bOk carries success from one step
 * to the next, so after a failed step Update does nothing and FinalHex returns an empty array. The
 * static SHA-256 helpers run the whole sequence for their caller.
 */
#include "platform/CDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace {

const EVP_MD* DigestForStyle(const QString& qsStyle)
{
    const QString qsLower = qsStyle.toLower();
    if (qsLower == QLatin1String("sha1"))
        return EVP_sha1();
    if (qsLower == QLatin1String("md5"))
        return EVP_md5();
    if (qsLower == QLatin1String("sha256"))
        return EVP_sha256();
    if (qsLower == QLatin1String("sha512"))
        return EVP_sha512();
    // The null result is what makes Init return false and SizeOf return 0 for an unknown style.
    return nullptr;
}

} // namespace

CDigest::CDigest()
    : m_pContext(EVP_MD_CTX_new())
{}

CDigest::~CDigest()
{
    EVP_MD_CTX_free(m_pContext);
}

bool CDigest::Init(const QString& qsStyle)
{
    const EVP_MD* pDigest = DigestForStyle(qsStyle);
    m_bOk = m_pContext && pDigest && EVP_DigestInit_ex(m_pContext, pDigest, nullptr) == 1;
    return m_bOk;
}

void CDigest::Update(const void* pData, std::size_t nSize)
{
    if (m_bOk && nSize > 0)
        m_bOk = EVP_DigestUpdate(m_pContext, pData, nSize) == 1;
}

QByteArray CDigest::FinalHex()
{
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (!m_bOk || EVP_DigestFinal_ex(m_pContext, aDigest, &nLength) != 1) {
        m_bOk = false;
        return QByteArray();
    }
    // A finished context takes no more data until it is started again, so a second FinalHex gives
    // an empty array until Init has run.
    m_bOk = false;
    return QByteArray(reinterpret_cast<const char*>(aDigest), int(nLength)).toHex();
}

int CDigest::SizeOf(const QString& qsStyle)
{
    const EVP_MD* pDigest = DigestForStyle(qsStyle);
    return pDigest ? EVP_MD_size(pDigest) : 0;
}

QByteArray CDigest::Sha256Hex(const QByteArray& baData)
{
    CDigest digest;
    if (!digest.Init(QStringLiteral("sha256")))
        return QByteArray();
    digest.Update(baData.constData(), std::size_t(baData.size()));
    return digest.FinalHex();
}

QByteArray CDigest::Sha256HexOfFile(int nFd)
{
    CDigest digest;
    if (!digest.Init(QStringLiteral("sha256")))
        return QByteArray();
    std::vector<char> buffer(4 << 20);
    for (off_t nOffset = 0;;) {
        // pread works from its own offset: the file position of nFd stays where the caller had it,
        // and a file already partly read is still hashed from byte 0.
        const ssize_t nRead = ::pread(nFd, buffer.data(), buffer.size(), nOffset);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            return QByteArray();
        if (nRead == 0)
            return digest.FinalHex();
        digest.Update(buffer.data(), std::size_t(nRead));
        nOffset += nRead;
    }
}
