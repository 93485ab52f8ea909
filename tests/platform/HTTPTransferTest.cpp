#include "platform/HTTPTransfer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LocalHttpServer.h"

namespace {

using Sexy::HTTPTransfer;
using http_fixtures::LocalHttpServer;
using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Polls like the score submission does, but never longer than limitMs.
bool WaitDone(const HTTPTransfer& t, int limitMs = 5000) {
    const Clock::time_point start = Clock::now();
    while (t.IsRunning()) {
        if (MsSince(start) > limitMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Undoes the form encoding, for reading back what arrived.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
    auto unescape = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i] == '+' ? ' ' : s[i];
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string part = body.substr(start, end - start);
        const size_t eq = part.find('=');
        fields.emplace_back(unescape(part.substr(0, eq)), eq == std::string::npos ? "" : unescape(part.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

TEST(HTTPTransferTest, StatusesGiveTheirCodesAndKeepTheBody) {
    struct Case {
        int status;
        const char* reason;
        const char* body;
        int code;
    } cases[] = {
        {200, "OK", "daily;global", HTTPTransfer::RESULT_DONE},
        {204, "No Content", "", HTTPTransfer::RESULT_DONE},
        {299, "Custom", "last success", HTTPTransfer::RESULT_DONE},
        {300, "Multiple Choices", "first failure", HTTPTransfer::RESULT_HTTP_ERROR},
        {301, "Moved Permanently", "moved", HTTPTransfer::RESULT_HTTP_ERROR},
        {404, "Not Found", "no such table", HTTPTransfer::RESULT_HTTP_ERROR},
        {500, "Internal Server Error", "it broke", HTTPTransfer::RESULT_HTTP_ERROR},
    };
    for (const Case& c : cases) {
        const std::string extra = c.status == 301 ? "Location: /elsewhere\r\n" : "";
        LocalHttpServer server(LocalHttpServer::Reply(c.status, c.reason, c.body, extra));
        HTTPTransfer t;
        EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_NOT_STARTED);
        t.Post(server.Url("/scores"), "Data=x");
        ASSERT_TRUE(WaitDone(t)) << c.status;
        EXPECT_EQ(t.GetResultCode(), c.code) << c.status;
        EXPECT_EQ(t.GetHttpStatus(), c.status);
        EXPECT_EQ(t.GetContent(), c.body) << c.status;
        EXPECT_EQ(server.Connections(), 1) << "no redirect is followed: " << c.status;
    }
}

// A reply that is not HTTP was reported as an invalid URL.
TEST(HTTPTransferTest, RepliesThatAreNotHttpAreFailedTransfers) {
    const char* replies[] = {
        "garbage, not a status line\r\n\r\n",
        "<html>an HTTP/0.9 answer has no status line</html>",
        "\x01\x02\x03",
    };
    for (const char* reply : replies) {
        LocalHttpServer server(reply);
        HTTPTransfer t;
        t.Post(server.Url("/scores"), "Data=x");
        ASSERT_TRUE(WaitDone(t)) << reply;
        EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_TRANSFER_ERROR) << reply;
        EXPECT_EQ(t.GetContent(), "") << reply;
        EXPECT_EQ(server.Connections(), 1) << reply;
    }
}

TEST(HTTPTransferTest, TheFormArrivesAsAnHttp10PostAndReadsBackExactly) {
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", "thanks"));
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"Data", "a+b/c=\r\n"},
        {"name", "x&y=z"},
        {"bytes", std::string("\xC0\xFF\x01 \xE9~", 6)},
        {"plain", "Az09-._~"},
    };
    HTTPTransfer t;
    t.PostForm(server.Url("/submit"), fields);
    ASSERT_TRUE(WaitDone(t));
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_DONE);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    EXPECT_EQ(r.rfind("POST /submit HTTP/1.0\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << r;
    const std::string body = LocalHttpServer::Body(r);
    EXPECT_EQ(body.rfind("Data=a%2Bb%2Fc%3D%0D%0A&", 0), 0u) << body;
    EXPECT_EQ(body,
              "Data=a%2Bb%2Fc%3D%0D%0A&name=x%26y%3Dz&bytes=%C0%FF%01%20%E9~&plain=Az09-._~");
    EXPECT_EQ(DecodeForm(body), fields);
}

TEST(HTTPTransferTest, RawBodiesAndContentTypesPassUnchanged) {
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", "ok"));
    const std::string body("bin\0ary\r\n\xFF", 11);
    HTTPTransfer t;
    // A line break in the type must not start a header of its own.
    t.Post(server.Url("/raw"), body, "text/plain\r\nX-Injected: 1");
    ASSERT_TRUE(WaitDone(t));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(LocalHttpServer::Body(requests[0]), body);
    EXPECT_EQ(requests[0].find("\r\nX-Injected"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\r\nContent-Type: text/plainX-Injected: 1\r\n"), std::string::npos);
}

TEST(HTTPTransferTest, UrlsOtherThanHttpAreRefusedWithoutConnecting) {
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", "should not be read"));
    const std::string port = std::to_string(server.Port());
    for (const std::string& url : {"ftp://127.0.0.1:" + port + "/", std::string("file:x"), std::string(""),
                                   std::string("http://"), "gopher://127.0.0.1:" + port + "/",
                                   "127.0.0.1:" + port + "/"}) {
        HTTPTransfer t;
        t.Post(url, "Data=x");
        EXPECT_FALSE(t.IsRunning()) << url;
        EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_INVALID_URL) << url;
        EXPECT_EQ(t.GetContent(), "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.Connections(), 0);
}

TEST(HTTPTransferTest, RefusalsAndLimits) {
    const std::string twoMiB(2 * 1024 * 1024, 'x');
    const std::string oneMiB(HTTPTransfer::kMaxReplyBytes, 'y');
    struct Case {
        const char* what;
        std::string reply;
        LocalHttpServer::Mode mode;
        int code;
        long maxMs;
    } cases[] = {
        {"silent server", "", LocalHttpServer::Mode::Silent, HTTPTransfer::RESULT_TIMEOUT, 1500},
        {"2 MiB with a length", LocalHttpServer::Reply(200, "OK", twoMiB), LocalHttpServer::Mode::Answer,
         HTTPTransfer::RESULT_TOO_LARGE, 3000},
        {"2 MiB without a length", LocalHttpServer::Reply(200, "OK", twoMiB, "", false),
         LocalHttpServer::Mode::Answer, HTTPTransfer::RESULT_TOO_LARGE, 3000},
        {"exactly 1 MiB", LocalHttpServer::Reply(200, "OK", oneMiB, "", false), LocalHttpServer::Mode::Answer,
         HTTPTransfer::RESULT_DONE, 3000},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.reply, c.mode);
        HTTPTransfer t;
        t.SetTimeouts(200, 500);
        const Clock::time_point start = Clock::now();
        t.Post(server.Url(), "Data=x");
        ASSERT_TRUE(WaitDone(t)) << c.what;
        const long ms = MsSince(start);
        EXPECT_EQ(t.GetResultCode(), c.code) << c.what;
        EXPECT_LT(ms, c.maxMs) << c.what;
        if (c.code == HTTPTransfer::RESULT_TIMEOUT) {
            EXPECT_GE(ms, 400) << "the total timeout, not the connect one";
        }
        if (c.code == HTTPTransfer::RESULT_DONE) {
            EXPECT_EQ(t.GetContent().size(), oneMiB.size());
        }
        if (c.code == HTTPTransfer::RESULT_TOO_LARGE) {
            EXPECT_EQ(t.GetContent(), "");
        }
    }

    http_fixtures::RefusingPort refusing;
    HTTPTransfer t;
    t.Post("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", "Data=x");
    ASSERT_TRUE(WaitDone(t));
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_CONNECT_FAILED);
}

TEST(HTTPTransferTest, AbortWhileTheServerStallsReturnsPromptly) {
    LocalHttpServer server("", LocalHttpServer::Mode::Silent);
    HTTPTransfer t;  // default timeouts: 10 s and 30 s
    t.Post(server.Url(), "Data=x");
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_NOT_COMPLETED);
    // Let the request arrive, so the transfer is really waiting for the reply.
    for (int i = 0; i < 250 && server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    ASSERT_EQ(server.Requests().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Clock::time_point start = Clock::now();
    t.Abort();
    EXPECT_LT(MsSince(start), 200);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_ABORTED);

    // The object stays usable: a new post runs normally.
    LocalHttpServer answering(LocalHttpServer::Reply(200, "OK", "again"));
    t.Post(answering.Url(), "Data=y");
    ASSERT_TRUE(WaitDone(t));
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(t.GetContent(), "again");
}

TEST(HTTPTransferTest, DestroyingARunningTransferAbortsIt) {
    LocalHttpServer server("", LocalHttpServer::Mode::Silent);
    const Clock::time_point start = Clock::now();
    {
        HTTPTransfer t;
        t.Post(server.Url(), "Data=x");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(MsSince(start), 300);
}

TEST(HTTPTransferTest, UrlEncodeKeepsOnlyUnreservedCharacters) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string encoded = HTTPTransfer::UrlEncode(all);
    std::string expected;
    for (int c = 0; c < 256; ++c) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            expected += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            expected += hex;
        }
    }
    EXPECT_EQ(encoded, expected);
    EXPECT_EQ(HTTPTransfer::UrlEncode(""), "");
}

}  // namespace
