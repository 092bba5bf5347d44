#pragma once

#include <QByteArray>
#include <QString>

// One HTTP POST of a DER request to an http:// URL, the way RFC 3161 time-stamp
// authorities are asked: the body sent with qsContentType, the answer accepted only with
// status 200, the content type qsReplyType and a DER body of at most nMaxReplyBytes.
// Name lookup, connecting, sending and receiving share one time-out of nTimeoutSeconds.
// The http_proxy and no_proxy variables are honoured as curl and wget honour them.
// False, with the reason, on any failure.
bool HttpPost(const QString& qsUrl, const QString& qsContentType, const QByteArray& baBody, const QString& qsReplyType,
              int nMaxReplyBytes, int nTimeoutSeconds, QByteArray* pbaReply, QString* pqsReason);

// Whether HttpPost can send to qsUrl: an http:// URL with a host. False with the reason.
bool IsHttpPostUrl(const QString& qsUrl, QString* pqsReason);
