/*
 * Parses SOURCE_DATE_EPOCH strictly, with -1 standing for no fixed time; SourceDateEpoch() wraps
 * ReadSourceDateEpoch() for callers that carry on despite a malformed value.
 */
#include "platform/SourceDateEpoch.h"

#include "platform/LogCategories.h"

bool ReadSourceDateEpoch(qint64* pnSeconds, QString* pqsError)
{
    *pnSeconds = -1;
    if (!qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH"))
        return true;
    // At most 18 digits, so the number fits in 64 bits.
    const QByteArray baValue = qgetenv("SOURCE_DATE_EPOCH");
    // An empty value, a sign or a space fails, so "-5" is refused and an accepted value cannot be
    // mistaken for -1.
    bool bDigits = !baValue.isEmpty() && baValue.size() <= 18;
    for (const char c : baValue)
        bDigits = bDigits && c >= '0' && c <= '9';
    if (!bDigits) {
        if (pqsError)
            *pqsError = QStringLiteral("SOURCE_DATE_EPOCH is \"%1\", not a number of seconds since 1970")
                            .arg(QString::fromLocal8Bit(baValue.left(40)));
        return false;
    }
    *pnSeconds = baValue.toLongLong();
    return true;
}

qint64 SourceDateEpoch()
{
    qint64 nSeconds = -1;
    QString qsError;
    if (!ReadSourceDateEpoch(&nSeconds, &qsError))
        qCWarning(lcPlatform).noquote() << qsError << "; it is ignored";
    return nSeconds;
}
