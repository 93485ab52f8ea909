#include "platform/HTTPTransfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>

namespace Sexy {

namespace {

// How long the worker waits on its sockets before it looks at the abort flag
// again; libcurl's own timers shorten the wait when they are due sooner.
constexpr int kWaitMs = 50;
const char* const kProtocols = "http,https";

bool IsHttpUrl(const std::string& url) {
    if (url.empty())
        return false;
    CURLU* u = curl_url();
    if (!u)
        return false;
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            ok = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && host[0] != '\0';
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

// A header value must not carry a line break, which would start a header of its own.
std::string HeaderValue(const std::string& value) {
    std::string out;
    for (char c : value)
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    return out;
}

struct Reply {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    const size_t n = size * count;
    if (reply->body.size() + n > HTTPTransfer::kMaxReplyBytes) {
        reply->tooLarge = true;
        return 0;  // ends the transfer
    }
    reply->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Reply*>(user)->abort->load() ? 1 : 0;
}

int ResultOf(CURLcode rc, long status, const Reply& reply, bool aborted) {
    if (aborted)
        return HTTPTransfer::RESULT_ABORTED;
    if (reply.tooLarge)
        return HTTPTransfer::RESULT_TOO_LARGE;
    switch (rc) {
        case CURLE_OK:
            return status >= 200 && status < 300 ? HTTPTransfer::RESULT_DONE
                                                 : HTTPTransfer::RESULT_HTTP_ERROR;
        // Post lets only http and https through, and no redirect is followed:
        // an unsupported protocol here is a reply that is not HTTP (garbage,
        // or HTTP/0.9), a failed transfer rather than a bad URL.
        case CURLE_URL_MALFORMAT: return HTTPTransfer::RESULT_INVALID_URL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT: return HTTPTransfer::RESULT_CONNECT_FAILED;
        case CURLE_OPERATION_TIMEDOUT: return HTTPTransfer::RESULT_TIMEOUT;
        case CURLE_FILESIZE_EXCEEDED: return HTTPTransfer::RESULT_TOO_LARGE;
        default: return HTTPTransfer::RESULT_TRANSFER_ERROR;
    }
}

}  // namespace

HTTPTransfer::HTTPTransfer() {
    // Counted by libcurl, so every transfer object keeps it up while it lives.
    mCurlStarted = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

HTTPTransfer::~HTTPTransfer() {
    Abort();
    if (mCurlStarted)
        curl_global_cleanup();
}

std::string HTTPTransfer::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void HTTPTransfer::PostForm(const std::string& url,
                            const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& field : fields) {
        if (!body.empty())
            body += '&';
        body += UrlEncode(field.first);
        body += '=';
        body += UrlEncode(field.second);
    }
    Post(url, body);
}

void HTTPTransfer::SetTimeouts(int connectMs, int totalMs) {
    mConnectMs = connectMs > 0 ? connectMs : kDefaultConnectMs;
    mTotalMs = totalMs > 0 ? totalMs : kDefaultTotalMs;
}

void HTTPTransfer::Post(const std::string& url, const std::string& body, const std::string& contentType) {
    Abort();  // also joins a finished worker
    mAbortRequested = false;
    if (!IsHttpUrl(url)) {
        std::lock_guard<std::mutex> lock(mMutex);
        mResult = RESULT_INVALID_URL;
        mStatus = 0;
        mContent.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mResult = RESULT_NOT_COMPLETED;
        mStatus = 0;
        mContent.clear();
    }
    mRunning = true;
    Request request{url, body, contentType, mConnectMs, mTotalMs};
    mThread = std::thread([this, request]() mutable { Run(std::move(request)); });
}

int HTTPTransfer::GetResultCode() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mResult;
}

int HTTPTransfer::GetHttpStatus() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatus;
}

std::string HTTPTransfer::GetContent() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mContent;
}

void HTTPTransfer::Abort() {
    if (!mThread.joinable())
        return;
    mAbortRequested = true;
    WakeWorker();
    mThread.join();
}

void HTTPTransfer::WakeWorker() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mWaitHandle)
        curl_multi_wakeup(static_cast<CURLM*>(mWaitHandle));
}

void HTTPTransfer::Finish(int result, int status, std::string content) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mResult = result;
        mStatus = status;
        mContent = std::move(content);
    }
    mRunning = false;  // last: the results are final once this reads false
}

void HTTPTransfer::Run(Request request) {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        Finish(RESULT_TRANSFER_ERROR, 0, std::string());
        return;
    }
    Reply reply;
    reply.abort = &mAbortRequested;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + HeaderValue(request.mContentType)).c_str());
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, request.mUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.mBody.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.mBody.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.mConnectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.mTotalMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &reply);

    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWaitHandle = multi;
    }
    // libcurl's easy interface waits up to a second between progress calls
    // while a server stalls; driving the handle here keeps Abort prompt.
    CURLcode rc = CURLE_OK;
    bool finished = false;
    while (!mAbortRequested) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            finished = true;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                rc = msg->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) {
            finished = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kWaitMs, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWaitHandle = nullptr;
    }
    const bool aborted = !finished || (rc == CURLE_ABORTED_BY_CALLBACK && mAbortRequested);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    const int result = ResultOf(rc, status, reply, aborted);
    const bool keepBody = result == RESULT_DONE || result == RESULT_HTTP_ERROR;
    Finish(result, static_cast<int>(status), keepBody ? std::move(reply.body) : std::string());
}

}  // namespace Sexy
