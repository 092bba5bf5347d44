#include "settings/LoginDomains.h"

#include <QRegularExpression>

namespace {

// "@" and at most 255 characters after it; no longer text can be valid.
const int kMaxDomainLength = 256;

} // namespace

bool IsLoginDomain(const QString& qsDomain)
{
    // Refusing over-long text first keeps any pasted input cheap to check; the
    // regular expression engine never sees more than a valid entry can hold.
    if (qsDomain.size() > kMaxDomainLength)
        return false;
    // anchoredPattern() makes it a full match: a plain "$" would also match
    // before a final line break.
    static const QRegularExpression kDomainPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("^@(?=.{1,255}$)(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,}$")));
    return kDomainPattern.match(qsDomain).hasMatch();
}

QStringList RefusedLoginDomains(const QString& qsList)
{
    QStringList refused;
    for (const QString& qsEntry : qsList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!IsLoginDomain(qsEntry) && !refused.contains(qsEntry))
            refused.append(qsEntry);
    }
    return refused;
}
