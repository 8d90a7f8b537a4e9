/*
 * Wraps one libcurl easy handle per exchange. The constructor starts libcurl once per process and
 * takes a handle. Prepare checks host and path, then sets the URL, TLS pinning, timeouts and
 * callbacks; AddHeader collects extra lines, and Perform installs them and runs the transfer.
 * Three static callbacks receive this exchange as user data and record the stage reached:
 * OnRequestReady marks the connection, OnHeaderLine tracks status and complete headers and calls
 * onReplyHeaders, and OnTick polls the abort flag. Failure reads those flags with the CURLcode to
 * name the stage.
 */
#include "online/https_exchange.h"

#include <sys/socket.h>

#include <mutex>

#include "online/public_key_pin.h"

namespace net {
namespace {

void StartLibcurlOnce() {
    // libcurl's global start is not safe to race; requests may begin on several threads at once.
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only letters, digits, dots and hyphens, at most 253 characters. No ':', '/', '@' or bracket can
// get through to change the port, path or user part of the URL; IPv6 literals are refused as well.
bool IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-';
        if (!allowed) return false;
    }
    return true;
}

// libcurl opens its sockets inheritable; a browser or installer started meanwhile would keep
// the connection to the service open.
curl_socket_t OpenCloseOnExecSocket(void*, curlsocktype, curl_sockaddr* address) {
    // SOCK_CLOEXEC is set at creation, so there is no moment in which another thread's fork and
    // exec could inherit the socket.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// A path with its query, as it goes on the request line: no spaces, control bytes or fragment.
bool IsPlainPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    for (const char c : path) {
        // Every byte up to and including space, and every byte above '~' (DEL and all non-ASCII),
        // is refused. '#' is refused because it would start a fragment.
        if (c <= ' ' || c > '~' || c == '#') return false;
    }
    return true;
}

}  // namespace

HttpsExchange::HttpsExchange() {
    StartLibcurlOnce();
    // A null handle is kept: Started reports it and Prepare refuses to run with it.
    handle_ = curl_easy_init();
}

HttpsExchange::~HttpsExchange() {
    if (handle_) curl_easy_cleanup(handle_);
    // The header list stays owned here because libcurl only keeps the pointer handed to it in
    // Perform.
    if (headers_) curl_slist_free_all(headers_);
}

bool HttpsExchange::Prepare(const HttpsEndpoint& endpoint, const std::string& path, const ExchangeTimeouts& timeouts,
                            const std::atomic<bool>* abort) {
    if (!handle_ || !IsPlainHost(endpoint.host) || !IsPlainPath(path)) return false;
    url_ = "https://" + endpoint.host + ":" + std::to_string(endpoint.port) + path;
    // Kept for OnTick, which reads the flag while Perform runs.
    abort_ = abort;

    bool ok = curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str()) == CURLE_OK;
    // Only https is allowed, so the transfer can never fall back to plain http.
    ok = ok && curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    // Keeps libcurl from collapsing /./ and /../, so the path goes out exactly as checked.
    ok = ok && curl_easy_setopt(handle_, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4)) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    // Signals are no way to time out a call on a worker thread.
    ok = ok && curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_OPENSOCKETFUNCTION, &OpenCloseOnExecSocket) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_USERAGENT, "ZellWar/1.0") == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;

    // Resolving and connecting share one limit here; afterwards a silence longer than the send or
    // receive time ends the exchange, however long the whole transfer takes.
    const long connectMs = timeouts.resolveMs + timeouts.connectMs;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK;
    // Integer division drops the rest: 30500 ms gives 30 s. Below 1 byte per second for that long
    // ends the transfer.
    const long idleSeconds = (timeouts.sendMs > timeouts.receiveMs ? timeouts.sendMs : timeouts.receiveMs) / 1000;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, idleSeconds) == CURLE_OK;

    // With a pin, the chain, name and date checks are off and only the key decides. Without one,
    // libcurl's default verification stays on.
    if (!endpoint.pin.empty()) {
        // A malformed pin can match nothing, and libcurl would read a ';' in it as a list of pins.
        pinnedKey_ = LooksLikePin(endpoint.pin) ? "sha256//" + endpoint.pin : "sha256//" + std::string(43, 'A') + "=";
        ok = ok && curl_easy_setopt(handle_, CURLOPT_PINNEDPUBLICKEY, pinnedKey_.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 0L) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 0L) == CURLE_OK;
    }

    ok = ok && curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpsExchange::OnHeaderLine) == CURLE_OK;
    // HEADERDATA and PREREQDATA hand this object to the static callbacks, which is why copying is
    // deleted.
    ok = ok && curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, &HttpsExchange::OnRequestReady) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this) == CURLE_OK;
    // libcurl calls the progress function only when NOPROGRESS is off, so OnTick runs only when
    // there is a flag to read.
    if (abort_) {
        ok = ok && curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpsExchange::OnTick) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    }
    return ok;
}

bool HttpsExchange::AddHeader(const std::string& line) {
    // When curl_slist_append fails it returns null and the earlier list stays valid, so headers_
    // is replaced only on success.
    curl_slist* grown = curl_slist_append(headers_, line.c_str());
    if (!grown) return false;
    headers_ = grown;
    return true;
}

CURLcode HttpsExchange::Perform() {
    if (headers_) {
        // Set here rather than in AddHeader, so every line added after Prepare goes out in one
        // list.
        const CURLcode set = curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
        if (set != CURLE_OK) return set;
    }
    return curl_easy_perform(handle_);
}

ExchangeFailure HttpsExchange::Failure(CURLcode code) const {
    // An abort outranks the code it caused, which would otherwise look like an ordinary error.
    if (aborted_) return ExchangeFailure::Stopped;
    switch (code) {
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return ExchangeFailure::WrongKey;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ExchangeFailure::NotBuilt;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
        return ExchangeFailure::NotStarted;
    default:
        break;
    }
    // The remaining codes are placed by how far the callbacks got. No OnRequestReady means no
    // connection or handshake. Connected without final headers means the request or the reply
    // failed, told apart by CURLE_SEND_ERROR. After the headers, the body was cut.
    if (!connected_) return ExchangeFailure::Unreachable;
    if (!replyHeadersSeen_) return code == CURLE_SEND_ERROR ? ExchangeFailure::SendFailed : ExchangeFailure::NoReply;
    return ExchangeFailure::ReplyCut;
}

// Empty for the other stages, so callers fall back to their own wording.
std::string UpdateServerFailureSentence(ExchangeFailure failure) {
    switch (failure) {
    case ExchangeFailure::WrongKey:
        return "The update server's identity did not match.";
    case ExchangeFailure::Unreachable:
    case ExchangeFailure::SendFailed:
        return "Could not reach the update server.";
    case ExchangeFailure::NoReply:
        return "No reply from the update server.";
    default:
        return "";
    }
}

size_t HttpsExchange::OnHeaderLine(char* data, size_t size, size_t count, void* self) {
    auto& exchange = *static_cast<HttpsExchange*>(self);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found": the code follows the first space. Interim (1xx) replies pass
        // through here too; only the last status line before the body counts.
        int32_t status = 0;
        const size_t space = line.find(' ');
        // Reads digits after the first space. The status < 1000 test stops a long digit run before
        // it can overflow, and a line with no space yields 0. "HTTP/1.1 100 Continue" sets 100,
        // then the next status line overwrites it.
        for (size_t i = space == std::string_view::npos ? length : space + 1; i < length && status < 1000; ++i) {
            if (line[i] < '0' || line[i] > '9') break;
            status = status * 10 + (line[i] - '0');
        }
        exchange.status_ = status;
    } else if (line == "\r\n" || line == "\n") {
        // A blank line ends a header block. Only a block whose status is 200 or more is the final
        // reply, so interim 1xx blocks never trigger the hook.
        if (exchange.status_ >= 200) {
            exchange.replyHeadersSeen_ = true;
            // Returning 0 makes libcurl fail the transfer at once, before the body.
            if (exchange.onReplyHeaders && !exchange.onReplyHeaders()) return 0;
        }
    }
    return length;
}

int HttpsExchange::OnRequestReady(void* self, char*, char*, int, int) {
    // Runs after the connection and the TLS handshake, just before the request is sent, so a pin
    // mismatch leaves connected_ false.
    static_cast<HttpsExchange*>(self)->connected_ = true;
    return CURL_PREREQFUNC_OK;
}

int HttpsExchange::OnTick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& exchange = *static_cast<HttpsExchange*>(self);
    // A relaxed load is enough because only the flag's own value matters. A nonzero return makes
    // libcurl stop with an aborted-by-callback error.
    if (exchange.abort_ && exchange.abort_->load(std::memory_order_relaxed)) {
        exchange.aborted_ = true;
        return 1;
    }
    return 0;
}

}  // namespace net
