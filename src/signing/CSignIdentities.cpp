#include "signing/CSignIdentities.h"

#include <QRegularExpression>

const QString kSkippedIdentityNote = QStringLiteral("security: skipped identity: ");

namespace {

// How many hex digits of the hash tell two identities of one name apart.
constexpr int kHashLabelDigits = 8;

// A status code in words, for the line that says why an identity is not offered.
QString StatusInWords(const QString& qsStatus)
{
    if (qsStatus == QLatin1String("CSSMERR_TP_CERT_EXPIRED"))
        return QStringLiteral("certificate expired");
    if (qsStatus == QLatin1String("CSSMERR_TP_CERT_REVOKED"))
        return QStringLiteral("certificate revoked");
    if (qsStatus == QLatin1String("CSSMERR_TP_CERT_NOT_VALID_YET"))
        return QStringLiteral("certificate not valid yet");
    if (qsStatus == QLatin1String("CSSMERR_TP_NOT_TRUSTED"))
        return QStringLiteral("certificate not trusted");
    return qsStatus;
}

} // namespace

CSignIdentities CSignIdentities::Parse(const QByteArray& baStdOut, const QByteArray& baStdErr)
{
    static const QRegularExpression reHash(QStringLiteral("\\b([0-9A-Fa-f]{40})\\s*$"));
    static const QRegularExpression reStatus(QStringLiteral("CSSMERR_[A-Z0-9_]+"));

    CSignIdentities identities;
    const QStringList qslLines = QString::fromUtf8(baStdOut).split(QLatin1Char('\n'));
    for (const QString& qsLine : qslLines) {
        // A name lies between the first and the last double quote; lines without
        // a pair of quotes (the count of identities) hold none.
        const int nFirst = qsLine.indexOf(QLatin1Char('"'));
        const int nLast = qsLine.lastIndexOf(QLatin1Char('"'));
        if (nFirst < 0 || nLast == nFirst)
            continue;
        Identity identity;
        identity.m_qsName = qsLine.mid(nFirst + 1, nLast - nFirst - 1);
        identity.m_qsHash = reHash.match(qsLine.left(nFirst)).captured(1).toUpper();
        identity.m_qsStatus = reStatus.match(qsLine.mid(nLast + 1)).captured(0);
        identities.m_listed << identity;
    }

    const QStringList qslErrors = QString::fromUtf8(baStdErr).split(QLatin1Char('\n'));
    for (const QString& qsLine : qslErrors) {
        if (qsLine.startsWith(kSkippedIdentityNote))
            identities.m_qslNotes << qsLine.mid(kSkippedIdentityNote.size()).trimmed();
    }
    return identities;
}

QList<CSignIdentities::Identity> CSignIdentities::Offered() const
{
    QList<Identity> offered;
    for (const Identity& identity : m_listed) {
        if (identity.m_qsStatus.isEmpty())
            offered << identity;
    }
    return offered;
}

QStringList CSignIdentities::Skipped() const
{
    QStringList qslSkipped;
    for (const Identity& identity : m_listed) {
        if (!identity.m_qsStatus.isEmpty())
            qslSkipped << QStringLiteral("\"%1\": %2").arg(identity.m_qsName, StatusInWords(identity.m_qsStatus));
    }
    return qslSkipped + m_qslNotes;
}

int CSignIdentities::CountNamed(const QString& qsName) const
{
    int nCount = 0;
    for (const Identity& identity : m_listed) {
        if (identity.m_qsName == qsName)
            ++nCount;
    }
    return nCount;
}

QString CSignIdentities::Label(const Identity& identity) const
{
    int nSameName = 0;
    for (const Identity& offered : Offered()) {
        if (offered.m_qsName == identity.m_qsName)
            ++nSameName;
    }
    if (nSameName < 2 || identity.m_qsHash.isEmpty())
        return identity.m_qsName;
    return QStringLiteral("%1 (SHA-1 %2…)").arg(identity.m_qsName, identity.m_qsHash.left(kHashLabelDigits));
}
