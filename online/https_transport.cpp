/*
 * Runs one HTTPS request with a JSON body and collects up to kMaxReplyBytes of reply into the
 * response. HttpsRequest checks the method and token, has HttpsExchange prepare the handle, sets
 * method and body, fixes the header set, and performs. OnReplyBytes appends to response.body
 * through a ReplyReader and flags an oversize reply. FailureSentence turns a failed stage into one
 * sentence, using update-server wording first for the Update service. HttpsGet and HttpsPost only
 * fix the method.
 */
#include "online/https_transport.h"

#include "online/https_exchange.h"

namespace net {
namespace {

struct ReplyReader {
    std::string* body = nullptr;
    bool tooLarge = false;
};

size_t OnReplyBytes(char* data, size_t size, size_t count, void* self) {
    auto& reader = *static_cast<ReplyReader*>(self);
    const size_t length = size * count;
    // A 262000-byte body plus a 1000-byte chunk exceeds 262144. Returning 0 ends the transfer, and
    // the part already kept stays in body.
    if (reader.body->size() + length > kMaxReplyBytes) {
        reader.tooLarge = true;
        return 0;
    }
    reader.body->append(data, length);
    return length;
}

// Uppercase A–Z only, 1 to 16 letters, since the method can go into CURLOPT_CUSTOMREQUEST as it
// is.
bool IsPlainMethod(const char* method) {
    if (!method || !*method) return false;
    size_t length = 0;
    for (const char* c = method; *c; ++c, ++length) {
        if (*c < 'A' || *c > 'Z' || length >= 16) return false;
    }
    return true;
}

// A token is one header value: a line break in it would start a header of the token's choosing.
bool IsPlainHeaderValue(const std::string& value) {
    for (const char c : value) {
        if (c < ' ' || c > '~') return false;
    }
    return true;
}

bool SetMethodAndBody(CURL* handle, const std::string& method, const std::string& body) {
    // Any other method, or a GET with a body, sends the body as POST fields. A verb other than
    // POST, such as PUT, then replaces the method name.
    if (method == "GET" && body.empty()) return curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    bool ok = curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    if (method != "POST") ok = ok && curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK;
    return ok;
}

// For Update, the update wording is used where it has a sentence; every other case uses account
// wording.
std::string FailureSentence(ExchangeFailure failure, bool bodyToSend, HttpsService service) {
    if (service == HttpsService::Update) {
        std::string sentence = UpdateServerFailureSentence(failure);
        if (!sentence.empty()) return sentence;
    }
    switch (failure) {
    case ExchangeFailure::Stopped:
        return "The request was stopped.";
    case ExchangeFailure::NotStarted:
        return "Could not start a secure connection.";
    case ExchangeFailure::NotBuilt:
        return "Could not build the request.";
    case ExchangeFailure::WrongKey:
        return "The account server's identity did not match. Not sending your password.";
    case ExchangeFailure::Unreachable:
        return "Could not reach the account server.";
    case ExchangeFailure::SendFailed:
        // Without a body only the headers were going out: the server was never really reached.
        return bodyToSend ? "The connection dropped while sending." : "Could not reach the account server.";
    case ExchangeFailure::NoReply:
        return "No reply from the account server.";
    case ExchangeFailure::ReplyCut:
        break;
    }
    return "The connection dropped while reading the reply.";
}

}  // namespace

HttpResponse HttpsRequest(const HttpsEndpoint& endpoint, const char* method, const std::string& path,
                          const std::string& body, const std::string& token, const std::atomic<bool>* abort,
                          HttpsService service) {
    HttpResponse response;
    HttpsExchange exchange;
    if (!exchange.Started()) {
        response.error = "Could not start a secure connection.";
        return response;
    }

    // The reader appends straight into response.body, so a partial body is returned even when the
    // exchange fails.
    ReplyReader reader{&response.body};
    CURL* handle = exchange.Handle();
    // The token is checked before it is placed in a header line.
    bool built = IsPlainMethod(method) && IsPlainHeaderValue(token);
    built = built && exchange.Prepare(endpoint, path, ExchangeTimeouts{}, abort);
    built = built && SetMethodAndBody(handle, method, body);
    built = built && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnReplyBytes) == CURLE_OK;
    built = built && curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reader) == CURLE_OK;
    // The service sees exactly these headers besides Host, User-Agent and Content-Length; libcurl's
    // own Accept and Expect are taken out.
    built = built && exchange.AddHeader("Content-Type: application/json; charset=utf-8");
    if (!token.empty()) built = built && exchange.AddHeader("Authorization: Bearer " + token);
    built = built && exchange.AddHeader("Accept:") && exchange.AddHeader("Expect:");
    if (!built) {
        response.error = "Could not build the request.";
        return response;
    }

    const CURLcode code = exchange.Perform();
    // Stays 0 unless the final reply's headers arrived.
    response.status = exchange.Status();
    // Checked first because the oversize stop ends the transfer with a write error that Failure
    // would report as a cut reply.
    if (reader.tooLarge) {
        response.error = "The reply was too large.";
    } else if (code != CURLE_OK) {
        response.error = FailureSentence(exchange.Failure(code), !body.empty(), service);
    }
    return response;
}

HttpResponse HttpsGet(const HttpsEndpoint& endpoint, const std::string& path, const std::string& token,
                      const std::atomic<bool>* abort, HttpsService service) {
    return HttpsRequest(endpoint, "GET", path, std::string(), token, abort, service);
}

HttpResponse HttpsPost(const HttpsEndpoint& endpoint, const std::string& path, const std::string& body,
                       const std::string& token, const std::atomic<bool>* abort) {
    // A POST always uses the account service's wording.
    return HttpsRequest(endpoint, "POST", path, body, token, abort);
}

}  // namespace net
