/*
 * Streams an HTTPS GET into a temporary file beside the target and renames it over the target only
 * when the whole body arrived and was flushed. HttpsDownload sets up an HttpsExchange. It hooks
 * the exchange's reply-headers callback to OnDownloadHeaders, which refuses non-2xx statuses and
 * opens the part file. It points libcurl's write callback at OnDownloadBytes, which shares the
 * same DownloadSink. The sink's flags record which stage ended the transfer, so FailureSentence
 * can pick the sentence. Once headers were accepted, DiscardDownload removes both the part file
 * and the target.
 */
#include "online/https_download.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "online/https_exchange.h"

namespace net {
namespace {

// libcurl's receive buffer: every chunk handed to the file is at most this long.
constexpr size_t kChunkBytes = 65536;

// State for one download, shared by the header callback, the write callback and HttpsDownload. Its
// pointers borrow the caller's arguments and the exchange's handle, so a sink lives only inside
// the HttpsDownload call that fills it. total stays 0 when the server sent no positive
// Content-Length.
struct DownloadSink {
    const std::string* targetFile = nullptr;
    const DownloadProgress* progress = nullptr;
    CURL* handle = nullptr;
    std::string partPath;
    FILE* file = nullptr;
    uint64_t done = 0;
    uint64_t total = 0;
    bool refusedStatus = false;
    bool openFailed = false;
    bool writeFailed = false;
    bool cancelled = false;
};

// The temporary file is made beside the target (same file system, so the rename cannot copy) under
// a fresh name, never following a link someone left in the folder.
bool OpenPartFile(DownloadSink& sink) {
    sink.partPath = *sink.targetFile + ".part-XXXXXX";
    // mkostemp overwrites the six X's in place through the writable buffer, and O_CLOEXEC keeps
    // the descriptor out of any program started later.
    const int descriptor = mkostemp(sink.partPath.data(), O_CLOEXEC);
    if (descriptor < 0) {
        // Cleared so that DiscardDownload never removes a path that names no file of ours.
        sink.partPath.clear();
        return false;
    }
    sink.file = fdopen(descriptor, "wb");
    if (!sink.file) {
        ::close(descriptor);
        // The file already exists once mkostemp succeeded, so it is removed here rather than left
        // in the folder.
        std::remove(sink.partPath.c_str());
        sink.partPath.clear();
        return false;
    }
    return true;
}

// Runs from the exchange's header callback once the final reply's headers are complete. Returning
// false makes that callback return 0, so libcurl ends the transfer before any body byte reaches
// OnDownloadBytes.
bool OnDownloadHeaders(DownloadSink& sink, int32_t status) {
    if (status < 200 || status > 299) {
        sink.refusedStatus = true;
        return false;
    }
    curl_off_t length = -1;
    // An unknown length reads as -1 and a zero length is skipped too; total then stays 0 and the
    // length checks are off.
    if (curl_easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
        sink.total = static_cast<uint64_t>(length);
    }
    if (!OpenPartFile(sink)) {
        sink.openFailed = true;
        return false;
    }
    return true;
}

// Any return other than length makes libcurl stop with a write error. The flag set beforehand says
// why, so the stop is not taken for a network failure.
size_t OnDownloadBytes(char* data, size_t size, size_t count, void* self) {
    auto& sink = *static_cast<DownloadSink*>(self);
    const size_t length = size * count;
    if (!sink.file) return 0;
    if (std::fwrite(data, 1, length, sink.file) != length) {
        sink.writeFailed = true;
        return 0;
    }
    sink.done += length;
    // An empty progress function is allowed and skipped. With total 0, the callback is given an
    // unknown size.
    if (*sink.progress && !(*sink.progress)(sink.done, sink.total)) {
        sink.cancelled = true;
        return 0;
    }
    return length;
}

// After a 2xx status the old file under the target name counts as replaced: a failure from there
// on leaves no file at all, so that nobody takes a stale or partial file for the new one.
void DiscardDownload(DownloadSink& sink) {
    if (sink.file) std::fclose(sink.file);
    sink.file = nullptr;
    if (!sink.partPath.empty()) std::remove(sink.partPath.c_str());
    // The target goes even when no part file was made, such as when opening it failed after a 2xx
    // status.
    std::remove(sink.targetFile->c_str());
}

// The sink's flags come before the exchange's failure because each of them ended the transfer
// through a callback, which libcurl reports as a generic error. A cancel or an abort gives an
// empty sentence.
std::string FailureSentence(const DownloadSink& sink, ExchangeFailure failure) {
    if (sink.cancelled) return "";
    if (sink.refusedStatus) return "The update server had nothing to give.";
    if (sink.openFailed) return "Could not write the download to disk.";
    if (sink.writeFailed) return "Ran out of room while saving the download.";
    switch (failure) {
    case ExchangeFailure::Stopped:
        return "";
    case ExchangeFailure::NotStarted:
        return "Could not start a secure connection.";
    case ExchangeFailure::NotBuilt:
        return "Could not build the request.";
    case ExchangeFailure::WrongKey:
    case ExchangeFailure::Unreachable:
    case ExchangeFailure::SendFailed:
    case ExchangeFailure::NoReply:
        return UpdateServerFailureSentence(failure);
    case ExchangeFailure::ReplyCut:
        break;
    }
    // A cut-off body with a known length reads as stopped early: total 1000 and done 400 gives
    // this sentence. Without a length, it counts as a dropped connection.
    if (sink.total != 0 && sink.done != sink.total) return "The download stopped early.";
    return "The connection dropped during the download.";
}

}  // namespace

HttpResponse HttpsDownload(const HttpsEndpoint& endpoint, const std::string& path, const std::string& targetFile,
                           const DownloadProgress& progress, const std::atomic<bool>* abort) {
    HttpResponse response;
    HttpsExchange exchange;
    if (!exchange.Started()) {
        response.error = "Could not start a secure connection.";
        return response;
    }

    DownloadSink sink;
    sink.targetFile = &targetFile;
    sink.progress = &progress;
    sink.handle = exchange.Handle();
    // Captured by reference: the lambda only runs inside Perform below, while sink and exchange
    // are still alive.
    exchange.onReplyHeaders = [&] { return OnDownloadHeaders(sink, exchange.Status()); };

    // Prepare adds resolve and connect into a 25 s connect limit and uses the larger of send and
    // receive, 30 s, as the longest silence.
    const ExchangeTimeouts timeouts{.resolveMs = 10000, .connectMs = 15000, .sendMs = 30000, .receiveMs = 30000};
    bool built = !targetFile.empty() && exchange.Prepare(endpoint, path, timeouts, abort);
    built = built && curl_easy_setopt(sink.handle, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    built = built && curl_easy_setopt(sink.handle, CURLOPT_WRITEFUNCTION, &OnDownloadBytes) == CURLE_OK;
    built = built && curl_easy_setopt(sink.handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    built = built && curl_easy_setopt(sink.handle, CURLOPT_BUFFERSIZE, static_cast<long>(kChunkBytes)) == CURLE_OK;
    built = built && exchange.AddHeader("Accept:");
    if (!built) {
        response.error = "Could not build the request.";
        return response;
    }

    const CURLcode code = exchange.Perform();
    response.status = exchange.Status();
    if (code != CURLE_OK) {
        response.error = FailureSentence(sink, exchange.Failure(code));
        // A refused status opened no part file and keeps the old target. Only after accepted
        // headers does the target count as replaced.
        if (!sink.refusedStatus && exchange.ReplyHeadersSeen()) DiscardDownload(sink);
        return response;
    }
    // Checked after a successful perform too, so a body shorter than the announced length is never
    // renamed into place.
    if (sink.total != 0 && sink.done != sink.total) {
        DiscardDownload(sink);
        response.error = "The download stopped early.";
        return response;
    }
    if (!sink.file) {  // the reply's headers open it; this is only a guard
        response.error = "Could not write the download to disk.";
        return response;
    }
    // fclose flushes the stdio buffer, so a full disk may first show up here.
    const bool flushed = std::fclose(sink.file) == 0;
    sink.file = nullptr;
    if (!flushed) {
        DiscardDownload(sink);
        response.error = "Ran out of room while saving the download.";
        return response;
    }
    // A rename within one directory replaces the target in one step, so readers see either the old
    // file or the whole new one.
    if (std::rename(sink.partPath.c_str(), targetFile.c_str()) != 0) {
        DiscardDownload(sink);
        response.error = "Could not write the download to disk.";
    }
    return response;
}

}  // namespace net
