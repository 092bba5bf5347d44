/*
 * Turns the calling thread's pending OpenSSL errors into readable text, oldest first.
 */
#include "keychain/OpenSslHelpers.h"

#include <QStringList>

#include <openssl/err.h>

QString TakeOpenSslErrors()
{
    QStringList qslErrors;
    // ERR_get_error() removes each code it returns; 0 means none is left.
    while (const unsigned long nError = ERR_get_error()) {
        char szText[256];
        ERR_error_string_n(nError, szText, sizeof szText);
        qslErrors << QString::fromUtf8(szText);
    }
    if (qslErrors.isEmpty())
        return QStringLiteral("unknown error");
    return qslErrors.join(QStringLiteral("; "));
}
