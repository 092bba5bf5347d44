#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

// Owning pointers for the OpenSSL objects the stand-in keeps.
struct X509Deleter
{
    void operator()(X509* pCert) const { X509_free(pCert); }
};
struct EvpPkeyDeleter
{
    void operator()(EVP_PKEY* pKey) const { EVP_PKEY_free(pKey); }
};
struct CmsDeleter
{
    void operator()(CMS_ContentInfo* pCms) const { CMS_ContentInfo_free(pCms); }
};
struct BioDeleter
{
    void operator()(BIO* pBio) const { BIO_free(pBio); }
};

struct X509StoreDeleter
{
    void operator()(X509_STORE* pStore) const { X509_STORE_free(pStore); }
};
struct X509StoreCtxDeleter
{
    void operator()(X509_STORE_CTX* pContext) const { X509_STORE_CTX_free(pContext); }
};
struct X509StackDeleter
{
    // The stack only points to certificates owned elsewhere.
    void operator()(STACK_OF(X509) * pStack) const { sk_X509_free(pStack); }
};

struct EvpPkeyCtxDeleter
{
    void operator()(EVP_PKEY_CTX* pContext) const { EVP_PKEY_CTX_free(pContext); }
};

using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using X509StorePtr = std::unique_ptr<X509_STORE, X509StoreDeleter>;
using X509StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, X509StoreCtxDeleter>;
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackDeleter>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyDeleter>;
using EvpPkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, EvpPkeyCtxDeleter>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsDeleter>;
using BioPtr = std::unique_ptr<BIO, BioDeleter>;

// Empties OpenSSL's error queue into one line ("unknown error" when it is empty).
QString TakeOpenSslErrors();

// The DER of an OpenSSL object, by its i2d function; empty on failure.
template <typename T>
QByteArray ToDer(const T* pObject, int (*encode)(const T*, unsigned char**))
{
    unsigned char* pDer = nullptr;
    const int nLength = encode(pObject, &pDer);
    if (nLength <= 0)
        return QByteArray();
    const QByteArray baDer(reinterpret_cast<const char*>(pDer), nLength);
    OPENSSL_free(pDer);
    return baDer;
}
