#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Sexy {

// One HTTP/1.0 POST at a time, run by libcurl on a thread of its own. The main
// thread polls IsRunning; once it is false the result code, status and
// content are final (the worker writes them before it clears the flag).
//
// Because scripts choose the URL: only http and https, no redirects followed,
// TLS checks always on, replies capped at kMaxReplyBytes.
class HTTPTransfer {
public:
    // Result codes (ints, printed with %i by the callers).
    enum {
        RESULT_DONE = 0,            // the server answered 2xx: the only success
        RESULT_NOT_STARTED = 1,     // nothing posted yet
        RESULT_NOT_COMPLETED = 2,   // still running
        RESULT_ABORTED = 3,         // stopped by Abort
        RESULT_INVALID_URL = 4,     // not http or https, or malformed; nothing sent
        RESULT_CONNECT_FAILED = 5,  // no connection
        RESULT_TIMEOUT = 6,         // a timeout expired
        RESULT_HTTP_ERROR = 7,      // a status other than 2xx; the body is kept
        RESULT_TRANSFER_ERROR = 8,  // any other failure
        RESULT_TOO_LARGE = 9        // the reply is over kMaxReplyBytes
    };
    static constexpr size_t kMaxReplyBytes = 1024 * 1024;
    static constexpr int kDefaultConnectMs = 10000;
    static constexpr int kDefaultTotalMs = 30000;

    HTTPTransfer();
    // Aborts a transfer still running.
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Aborts any transfer still running, then posts body. An invalid URL gives
    // RESULT_INVALID_URL at once, without a thread or a connection.
    void Post(const std::string& url, const std::string& body,
              const std::string& contentType = "application/x-www-form-urlencoded");
    // "name=value&..." with both sides UrlEncoded, in the order given.
    void PostForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields);
    // RFC 3986's unreserved characters stay, every other byte becomes %XX.
    static std::string UrlEncode(const std::string& text);

    bool IsRunning() const { return mRunning; }
    int GetResultCode() const;
    // The HTTP status of the last reply, 0 before one arrived.
    int GetHttpStatus() const;
    // The reply body (also for statuses other than 2xx); empty while running.
    std::string GetContent() const;
    // Stops a running transfer and waits for its thread: returns within about
    // 100 ms, with RESULT_ABORTED. Nothing once the transfer has ended.
    void Abort();
    // For later posts; values <= 0 restore the defaults (10 s and 30 s).
    void SetTimeouts(int connectMs, int totalMs);

private:
    struct Request {
        std::string mUrl, mBody, mContentType;
        long mConnectMs, mTotalMs;
    };
    void Run(Request request);
    void Finish(int result, int status, std::string content);
    // Wakes the worker's wait, if it is in one.
    void WakeWorker();

    std::thread mThread;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mAbortRequested{false};
    bool mCurlStarted = false;

    mutable std::mutex mMutex;  // the results and the worker's wait handle
    int mResult = RESULT_NOT_STARTED;
    int mStatus = 0;
    std::string mContent;
    void* mWaitHandle = nullptr;  // the worker's CURLM while it runs

    int mConnectMs = kDefaultConnectMs;
    int mTotalMs = kDefaultTotalMs;
};

}  // namespace Sexy
