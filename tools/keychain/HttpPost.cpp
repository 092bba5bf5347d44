/*
 * Sends one HTTP POST and returns the body of the answer, with one deadline over all the steps.
 * HttpPost() checks the URL, looks up the host with Resolve(), opens a non-blocking socket with
 * Connect(), and then hands the connected socket to OpenSSL's HTTP client. The steps measure what
 * is left through MillisecondsLeft(), so a slow lookup shortens the time for those after it. Each
 * helper puts its reason into a string, to which HttpPost() adds the URL.
 */
#include "keychain/HttpPost.h"

#include "keychain/OpenSslHelpers.h"
#include "platform/CScopedFd.h"

#include <QUrl>

#include <openssl/err.h>
#include <openssl/http.h>
#include <openssl/httperr.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// Never returns a negative number, because poll() would take that as a wait without end. Parts of
// a millisecond are cut off, so 0.9 ms counts as 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// getaddrinfo has no time-out of its own: it runs on a thread of its own, which is left
// to finish (and free its result) when the deadline passes first.
struct Lookup
{
    // The mutex guards the fields below. Whichever side takes it first at the deadline decides who
    // frees pResult: the waiting side once bFinished is set, the thread once bAbandoned is set.
    std::mutex mutex;
    std::condition_variable finished;
    bool bFinished = false;
    bool bAbandoned = false;
    int nError = 0;
    addrinfo* pResult = nullptr;
};

struct AddrInfoDeleter
{
    void operator()(addrinfo* pInfo) const { freeaddrinfo(pInfo); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoDeleter>;

bool Resolve(const QByteArray& baHost, const QByteArray& baPort, Clock::time_point deadline, AddrInfoPtr* pResult,
             QString* pqsReason)
{
    // Both sides share ownership, since the detached thread may still use the object after
    // Resolve() has returned. The host and port are captured by value for the same reason.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, baHost, baPort]() {
        addrinfo hints = {};
        // AF_UNSPEC asks for IPv4 and IPv6 addresses alike, and SOCK_STREAM keeps the list from
        // repeating each address for other socket types.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* pFound = nullptr;
        const int nError = getaddrinfo(baHost.constData(), baPort.constData(), &hints, &pFound);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        // Nobody is waiting any more, so the list has to be freed here or it would leak.
        if (lookup->bAbandoned) {
            if (pFound)
                freeaddrinfo(pFound);
            return;
        }
        lookup->nError = nError;
        lookup->pResult = pFound;
        lookup->bFinished = true;
        lookup->finished.notify_one();
    }).detach();

    std::unique_lock<std::mutex> lock(lookup->mutex);
    // The predicate is tested once more under the lock when the time runs out, so a lookup that
    // finishes just at the deadline still counts. It also guards against wake-ups without cause.
    if (!lookup->finished.wait_until(lock, deadline, [&lookup]() { return lookup->bFinished; })) {
        lookup->bAbandoned = true;
        *pqsReason = QStringLiteral("the name %1 was not found in time").arg(QString::fromUtf8(baHost));
        return false;
    }
    // Ownership passes to the caller. After a failed lookup the pointer is null, and the error
    // below gives the reason.
    pResult->reset(lookup->pResult);
    if (lookup->nError != 0) {
        *pqsReason = QStringLiteral("cannot find the host %1: %2")
                         .arg(QString::fromUtf8(baHost), QString::fromLocal8Bit(gai_strerror(lookup->nError)));
        return false;
    }
    return true;
}

// A connection to the first address that takes one, before the deadline.
CScopedFd Connect(const addrinfo* pAddresses, Clock::time_point deadline, QString* pqsReason)
{
    // This value remains if the list is empty, and the reason is then "no connection in time".
    int nLastError = ETIMEDOUT;
    for (const addrinfo* pAddress = pAddresses; pAddress; pAddress = pAddress->ai_next) {
        // SOCK_NONBLOCK makes connect() return at once, so that the waiting is done in poll(),
        // which can keep to the deadline.
        CScopedFd socket(
            ::socket(pAddress->ai_family, pAddress->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, pAddress->ai_protocol));
        if (!socket.IsValid()) {
            nLastError = errno;
            continue;
        }
        if (::connect(socket.Get(), pAddress->ai_addr, pAddress->ai_addrlen) == 0)
            return socket;
        // EINPROGRESS means that the attempt is still running; another error settles this address
        // and the next one is tried.
        if (errno != EINPROGRESS) {
            nLastError = errno;
            continue;
        }
        pollfd poll = {socket.Get(), POLLOUT, 0};
        int nReady = 0;
        // A signal may interrupt poll(); the time left is worked out again for each try, so
        // interruptions do not stretch the wait.
        do
            nReady = ::poll(&poll, 1, MillisecondsLeft(deadline));
        while (nReady < 0 && errno == EINTR);
        // The addresses share one deadline, so once poll() has run out of time there is none left
        // for the next address.
        if (nReady == 0) {
            nLastError = ETIMEDOUT;
            break;
        }
        int nError = 0;
        socklen_t nLength = sizeof nError;
        // A socket also becomes writable when its connection has failed; SO_ERROR tells the two
        // apart, with 0 for a connection that stands.
        if (nReady > 0 && ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &nError, &nLength) == 0 && nError == 0)
            return socket;
        nLastError = nReady < 0 ? errno : nError;
    }
    *pqsReason = nLastError == ETIMEDOUT ? QStringLiteral("no connection in time")
                 : nLastError == ECONNREFUSED
                     ? QStringLiteral("the connection was refused")
                     : QStringLiteral("cannot connect: %1").arg(QString::fromLocal8Bit(std::strerror(nLastError)));
    return CScopedFd();
}

// OpenSSL's reason for a failed exchange, in words.
QString ExchangeFailure(int nSeconds)
{
    unsigned long nFirst = 0;
    QString qsDetail;
    const char* pszData = nullptr;
    int nFlags = 0;
    // Each call removes the oldest entry. The first one is kept as the cause, and the loop goes on
    // to the end so that the queue is left empty.
    while (const unsigned long nError = ERR_get_error_all(nullptr, nullptr, nullptr, &pszData, &nFlags)) {
        if (nFirst != 0)
            continue;
        nFirst = nError;
        // The flag says that the extra data is text. It is copied at once, as the pointer belongs
        // to the error queue.
        if ((nFlags & ERR_TXT_STRING) != 0 && pszData)
            qsDetail = QString::fromUtf8(pszData);
    }
    // nSeconds is the whole time-out the caller allowed, not just the part that was left for the
    // exchange.
    if (ERR_GET_LIB(nFirst) == ERR_LIB_BIO && ERR_GET_REASON(nFirst) == BIO_R_TRANSFER_TIMEOUT)
        return QStringLiteral("no answer within %1 s").arg(nSeconds);
    if (ERR_GET_LIB(nFirst) == ERR_LIB_HTTP && ERR_GET_REASON(nFirst) == HTTP_R_RECEIVED_ERROR)
        return QStringLiteral("it answered with an HTTP error (%1)").arg(qsDetail);
    // HttpPost() tells OpenSSL to expect ASN.1, so an answer such as an HTML page ends here.
    if (ERR_GET_LIB(nFirst) == ERR_LIB_HTTP && ERR_GET_REASON(nFirst) == HTTP_R_MISSING_ASN1_ENCODING)
        return QStringLiteral("it answered with something that is not DER");
    char szText[256] = {};
    ERR_error_string_n(nFirst, szText, sizeof szText);
    return qsDetail.isEmpty() ? QString::fromUtf8(szText) : QStringLiteral("%1 (%2)").arg(szText, qsDetail);
}

} // namespace

// Strict parsing refuses malformed URLs instead of repairing them. QUrl gives the scheme in lower
// case, so "HTTP" is accepted as well.
bool IsHttpPostUrl(const QString& qsUrl, QString* pqsReason)
{
    const QUrl url(qsUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        *pqsReason = QStringLiteral("\"%1\" is not a URL with a host").arg(qsUrl);
        return false;
    }
    if (url.scheme() != QLatin1String("http")) {
        *pqsReason = QStringLiteral("\"%1\" is not an http:// URL (time-stamp authorities answer over http, and "
                                    "their tokens are signed; https is not supported here)")
                         .arg(qsUrl);
        return false;
    }
    if (!url.userInfo().isEmpty()) {
        *pqsReason = QStringLiteral("the URL \"%1\" carries a user name or password").arg(qsUrl);
        return false;
    }
    return true;
}

bool HttpPost(const QString& qsUrl, const QString& qsContentType, const QByteArray& baBody, const QString& qsReplyType,
              int nMaxReplyBytes, int nTimeoutSeconds, QByteArray* pbaReply, QString* pqsReason)
{
    if (!IsHttpPostUrl(qsUrl, pqsReason))
        return false;
    // The clock starts before the lookup, so that the lookup, the connection and the exchange
    // share the time.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(nTimeoutSeconds);
    const QUrl url(qsUrl, QUrl::StrictMode);
    const QByteArray baHost = url.host(QUrl::FullyEncoded).toUtf8();
    // Port 80 is used when the URL names none.
    const QByteArray baPort = QByteArray::number(url.port(80));
    QByteArray baPath = url.path(QUrl::FullyEncoded).toUtf8();
    // A request needs a path, so a URL with only the query "a=1" after its host asks for "/?a=1".
    if (baPath.isEmpty())
        baPath = "/";
    if (url.hasQuery())
        baPath += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    const auto fail = [pqsReason, &qsUrl](const QString& qsWhy) {
        *pqsReason = QStringLiteral("%1: %2").arg(qsUrl, qsWhy);
        return false;
    };

    AddrInfoPtr pAddresses;
    QString qsWhy;
    if (!Resolve(baHost, baPort, deadline, &pAddresses, &qsWhy))
        return fail(qsWhy);
    CScopedFd socket = Connect(pAddresses.get(), deadline, &qsWhy);
    if (!socket.IsValid())
        return fail(qsWhy);

    // OpenSSL's client sends the request and reads the reply on the connected socket,
    // with what is left of the time, whole seconds rounded up.
    BioPtr pSocket(BIO_new_socket(socket.Get(), BIO_NOCLOSE));
    BioPtr pRequest(BIO_new_mem_buf(baBody.constData(), baBody.size()));
    if (!pSocket || !pRequest)
        return fail(TakeOpenSslErrors());
    // The client can keep to its time limit only if reads and writes on the socket do not block.
    BIO_set_nbio(pSocket.get(), 1);
    // One millisecond gives (1 + 999) / 1000 = 1 second and 9001 give 10, so the exchange may end
    // up to a second after the deadline. Zero is caught below, because OpenSSL takes a time-out of
    // 0 as no limit.
    const int nSecondsLeft = (MillisecondsLeft(deadline) + 999) / 1000;
    if (nSecondsLeft == 0)
        return fail(QStringLiteral("no answer within %1 s").arg(nTimeoutSeconds));
    // The same BIO serves for reading and writing. The client checks the reply's content type,
    // expects DER and refuses a reply above nMaxReplyBytes. The toLatin1() temporaries live until
    // the call has returned.
    BioPtr pReply(OSSL_HTTP_transfer(
        nullptr, baHost.constData(), baPort.constData(), baPath.constData(), 0, nullptr, nullptr, pSocket.get(),
        pSocket.get(), nullptr, nullptr, 0, nullptr, qsContentType.toLatin1().constData(), pRequest.get(),
        qsReplyType.toLatin1().constData(), 1, std::size_t(nMaxReplyBytes), nSecondsLeft, 0));
    if (!pReply)
        return fail(ExchangeFailure(nTimeoutSeconds));
    char* pData = nullptr;
    // The bytes belong to pReply, so they are copied before it is freed.
    const long nLength = BIO_get_mem_data(pReply.get(), &pData);
    *pbaReply = QByteArray(pData, int(nLength));
    // Drops what a successful exchange may have left in the error queue, so that a later failure
    // does not report it.
    ERR_clear_error();
    return true;
}
