#pragma once

#include <QString>

#include <openssl/x509_vfy.h>

class CTimestampToken;

// Whether the authority of a time-stamp token is to be trusted: the certificate the
// token names as its signer (ESS signing certificate) is in the token, is for time
// stamping alone with its extended key usage marked critical, and chains, through the
// token's certificates, to an anchor of pStore with every certificate valid at the
// token's time; and the token's signature verifies with it. False with the reason.
bool VerifyTimestampToken(const CTimestampToken& token, X509_STORE* pStore, QString* pqsReason);
