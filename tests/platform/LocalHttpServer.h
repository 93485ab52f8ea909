#pragma once
// A tiny HTTP server on 127.0.0.1 for the transfer tests: one thread, one
// connection at a time, every wait bounded, and it stops by itself after a
// few seconds even when nobody stops it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http_fixtures {

class LocalHttpServer {
public:
    enum class Mode {
        Answer,  // reads the request, sends the reply, closes
        Silent,  // reads the request and never answers
    };

    explicit LocalHttpServer(std::string reply, Mode mode = Mode::Answer, int lifetimeMs = 8000)
        : mReply(std::move(reply)), mMode(mode), mLifetime(std::chrono::milliseconds(lifetimeMs)) {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mListen < 0) std::abort();
        const int one = 1;
        ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(mListen, 4) != 0 ||
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        mPort = ntohs(addr.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        mStop = true;
        mThread.join();
        ::close(mListen);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return mPort; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    int Connections() const { return mConnections; }
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    // A whole reply with a Content-Length (unless omitted: then the end of the
    // connection ends the body, as HTTP/1.0 allows).
    static std::string Reply(int status, const std::string& reason, const std::string& body,
                             const std::string& extraHeaders = "", bool withLength = true) {
        std::string r = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
        if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return r + "Content-Type: text/plain\r\n" + extraHeaders + "\r\n" + body;
    }

    // The body of a request, after the blank line.
    static std::string Body(const std::string& request) {
        const size_t at = request.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : request.substr(at + 4);
    }

private:
    using Clock = std::chrono::steady_clock;

    bool Expired() const { return mStop || Clock::now() - mStart > mLifetime; }

    void Serve() {
        while (!Expired()) {
            pollfd p{mListen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++mConnections;
            Handle(fd);
            ::close(fd);
        }
    }

    // Reads the headers and a body of Content-Length bytes, within bounds.
    std::string ReadRequest(int fd) {
        std::string in;
        size_t need = std::string::npos;
        while (!Expired() && in.size() < (4u << 20)) {
            if (need != std::string::npos && in.size() >= need) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[16384];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
            const size_t end = in.find("\r\n\r\n");
            if (need == std::string::npos && end != std::string::npos) {
                size_t length = 0;
                const size_t h = in.find("Content-Length: ");
                if (h != std::string::npos && h < end) length = std::strtoul(in.c_str() + h + 16, nullptr, 10);
                need = end + 4 + length;
            }
        }
        return in;
    }

    void Handle(int fd) {
        const std::string request = ReadRequest(fd);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(request);
        }
        if (mMode == Mode::Silent) {
            // Until the client gives up or the server's life ends.
            while (!Expired()) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    char buf[256];
                    if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
                }
            }
            return;
        }
        size_t sent = 0;
        while (sent < mReply.size() && !Expired()) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::send(fd, mReply.data() + sent, mReply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the client has gone
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
    }

    std::string mReply;
    Mode mMode;
    Clock::duration mLifetime;
    Clock::time_point mStart = Clock::now();
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    mutable std::mutex mMutex;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

// A port on 127.0.0.1 that is bound but not listening: connecting is refused.
class RefusingPort {
public:
    RefusingPort() {
        mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        mPort = ntohs(addr.sin_port);
    }
    ~RefusingPort() { ::close(mFd); }
    int Port() const { return mPort; }

private:
    int mFd = -1;
    int mPort = 0;
};

}  // namespace http_fixtures
