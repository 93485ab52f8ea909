#include "game/app/CRecords.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/Base64.h"
#include "framework/data/CStringTable.h"
#include "platform/FileAccess.h"
#include "tests/platform/LocalHttpServer.h"

namespace {

using http_fixtures::LocalHttpServer;
using tg::CRecords;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr uint64_t kMinute = 600000000ull;
constexpr uint64_t kNow = 133000000000000000ull;  // a fixed file time in 2022

// Undoes what the score server has to undo: the form encoding of the field
// "Data", Base64 and the scramble.
std::string DecodeSubmission(const std::string& body, int key) {
    const std::string prefix = "Data=";
    if (body.compare(0, prefix.size(), prefix) != 0) return "<no Data field>";
    std::string base64;
    for (size_t i = prefix.size(); i < body.size(); ++i) {
        if (body[i] == '%' && i + 2 < body.size()) {
            base64 += static_cast<char>(std::strtol(body.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            base64 += body[i] == '+' ? ' ' : body[i];
        }
    }
    std::vector<uint8_t> bytes;
    if (!kv::Base64Decode(base64.data(), base64.size(), bytes)) return "<bad Base64>";
    return CRecords::Scramble(std::string(bytes.begin(), bytes.end()), key);
}

// A reply with `daily` and `global` rows named d0, d1... and g0, g1...
std::string Reply(int daily, int global) {
    std::string text;
    auto table = [&text](int count, const char* prefix) {
        text += std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i)
            text += prefix + std::to_string(i) + "\n" + std::to_string(1000 - i) + "\n2 - " + std::to_string(i) +
                    "\n" + std::to_string(i) + "\n" + std::to_string(i * 3) + "\n";
    };
    table(daily, "d");
    table(global, "g");
    return text;
}

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetSystemTimeAsFileTimeForTests(kNow); }
    void TearDown() override { platform::SetSystemTimeAsFileTimeForTests(0); }

    // Polls as the scripts do, for at most five seconds.
    int WaitForUpdate(CRecords& records) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int state = records.IsUpdateComplete();
        while (state == CRecords::not_completed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            state = records.IsUpdateComplete();
        }
        return state;
    }

    // Posts to the server and waits; the state the scripts would see.
    int Submit(CRecords& records, const std::string& url) {
        records.SetUrl(url);
        CaptureStdout();
        records.UpdateOnlineScores();
        const int state = WaitForUpdate(records);
        mOutput = GetCapturedStdout();
        return state;
    }

    std::string mOutput;
};

TEST_F(RecordsTest, ServerDecodesTheSubmissionByteForByte) {
    CRecords records;
    ASSERT_EQ(records.AddRecord("Ann", 500, "2 - 3", 7, 24.0f), 0);
    platform::SetSystemTimeAsFileTimeForTests(kNow + 90 * kMinute);
    ASSERT_EQ(records.AddRecord("Bob+/=", 700, "3 - 1", 1, 25.0f), 0);
    ASSERT_EQ(records.AddRecord("Ann", 300, "1 - 9", 2, 5.0f), 2);
    platform::SetSystemTimeAsFileTimeForTests(kNow + 100 * kMinute);

    // Oldest first with ages in whole minutes; then each unsent name once,
    // from its best row, in table order.
    const std::string expected =
        "3\n"
        "Ann\n500\n2 - 3\n7\n2\n100\n"
        "Bob+/=\n700\n3 - 1\n1\n3\n10\n"
        "Ann\n300\n1 - 9\n2\n1\n10\n"
        "2\n"
        "Bob+/=\n700\n3 - 1\n1\n3\n"
        "Ann\n500\n2 - 3\n7\n2\n";
    EXPECT_EQ(records.BuildSubmissionText(), expected);

    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", Reply(2, 1)));
    ASSERT_EQ(Submit(records, server.Url("/scores")), CRecords::complete_success);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.compare(0, 21, "POST /scores HTTP/1.0"), 0) << request;
    EXPECT_EQ(DecodeSubmission(LocalHttpServer::Body(request), CRecords::kDefaultScrambleKey), expected);
    EXPECT_NE(mOutput.find("TRANSFER STRING BEGIN\n" + expected + "\nTRANSFER STRING END\n"), std::string::npos);
    EXPECT_NE(mOutput.find("TRANSFER RESULT 0\n"), std::string::npos);

    // The reply fills the first rows; the rest stay placeholders.
    EXPECT_EQ(records.GetRecord(1, 1).name, "d1");
    EXPECT_EQ(records.GetRecord(1, 1).score, 999);
    EXPECT_EQ(records.GetRecord(1, 1).level, "2 - 1");
    EXPECT_EQ(records.GetRecord(1, 1).satisfaction, 3);
    EXPECT_FALSE(records.GetRecord(1, 1).generated);
    EXPECT_TRUE(records.GetRecord(1, 2).generated);
    EXPECT_EQ(records.GetRecord(7, 0).name, "g0");  // any other type is global
    EXPECT_TRUE(records.GetRecord(2, 1).generated);
    EXPECT_TRUE(records.GetPending().empty());
    for (const auto& row : records.GetLocalTable()) EXPECT_TRUE(row.sended);

    // Nothing left: two lines holding 0.
    EXPECT_EQ(records.BuildSubmissionText(), "0\n0\n");
}

TEST_F(RecordsTest, ScrambleKeyIsSetByTheScripts) {
    CRecords records;
    EXPECT_FALSE(records.SetScrambleKey(256));
    EXPECT_FALSE(records.SetScrambleKey(-1));
    EXPECT_EQ(records.GetScrambleKey(), CRecords::kDefaultScrambleKey);
    ASSERT_TRUE(records.SetScrambleKey(0xC3));
    records.AddRecord("Zed", 10, "1 - 2", 0, 0);
    const std::string expected = records.BuildSubmissionText();

    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", Reply(0, 0)));
    ASSERT_EQ(Submit(records, server.Url()), CRecords::complete_success);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(DecodeSubmission(LocalHttpServer::Body(server.Requests()[0]), 0xC3), expected);
}

TEST_F(RecordsTest, LineBreaksInNamesCannotForgeEntries) {
    CRecords records;
    records.AddRecord("Eve\n1\nMallory\n99999\n9 - 9\n0\n0\n0", 5, "1 - 1\r\nX", 0, 0);
    const std::string text = records.BuildSubmissionText();
    EXPECT_EQ(text,
              "1\nEve 1 Mallory 99999 9 - 9 0 0 0\n5\n1 - 1  X\n0\n0\n0\n"
              "1\nEve 1 Mallory 99999 9 - 9 0 0 0\n5\n1 - 1  X\n0\n0\n");
}

// Every way a submission can fail leaves the queue, the sent flags and the
// server tables as they were, so the next update sends the same again.
TEST_F(RecordsTest, OnlyA2xxWithAWellFormedReplyCountsAsSuccess) {
    struct Case {
        const char* name;
        std::string reply;  // empty: the connection is refused
        LocalHttpServer::Mode mode;
    };
    const std::string ok = Reply(2, 2);
    const std::vector<Case> cases = {
        {"404", LocalHttpServer::Reply(404, "Not Found", ok), LocalHttpServer::Mode::Answer},
        {"500", LocalHttpServer::Reply(500, "Internal Server Error", ok), LocalHttpServer::Mode::Answer},
        {"200 with an HTML page",
         LocalHttpServer::Reply(200, "OK", "<html><body>Scores are down</body></html>\n"),
         LocalHttpServer::Mode::Answer},
        {"200 with an empty body", LocalHttpServer::Reply(200, "OK", ""), LocalHttpServer::Mode::Answer},
        {"200 with a truncated body", LocalHttpServer::Reply(200, "OK", ok.substr(0, ok.size() - 12)),
         LocalHttpServer::Mode::Answer},
        {"200 with a count past its rows", LocalHttpServer::Reply(200, "OK", "5\n" + ok.substr(2)),
         LocalHttpServer::Mode::Answer},
        {"200 with a negative count", LocalHttpServer::Reply(200, "OK", "-1\n0\n"), LocalHttpServer::Mode::Answer},
        {"200 with a huge count", LocalHttpServer::Reply(200, "OK", "99999999999999999999\n0\n"),
         LocalHttpServer::Mode::Answer},
        {"200 with a score that is no number", LocalHttpServer::Reply(200, "OK", "1\nx\nlots\n1 - 1\n0\n0\n0\n"),
         LocalHttpServer::Mode::Answer},
        {"200 with text after the tables", LocalHttpServer::Reply(200, "OK", ok + "<!-- cached -->\n"),
         LocalHttpServer::Mode::Answer},
        {"refused connection", "", LocalHttpServer::Mode::Answer},
        {"server stalls past the timeout", "", LocalHttpServer::Mode::Silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecords records;
        records.SetTransferTimeouts(200, 500);
        records.AddRecord("Ann", 50, "1 - 2", 0, 0);
        const std::string before = records.BuildSubmissionText();

        std::unique_ptr<LocalHttpServer> server;
        std::unique_ptr<http_fixtures::RefusingPort> refusing;
        std::string url;
        if (c.mode == LocalHttpServer::Mode::Silent || !c.reply.empty()) {
            server = std::make_unique<LocalHttpServer>(c.reply, c.mode);
            url = server->Url();
        } else {
            refusing = std::make_unique<http_fixtures::RefusingPort>();
            url = "http://127.0.0.1:" + std::to_string(refusing->Port()) + "/";
        }
        EXPECT_EQ(Submit(records, url), CRecords::complete_failure);
        EXPECT_EQ(records.GetPending().size(), 1u);
        EXPECT_FALSE(records.GetRecord(0, 0).sended);
        EXPECT_TRUE(records.GetRecord(1, 0).generated);
        EXPECT_TRUE(records.GetRecord(2, 0).generated);
        EXPECT_EQ(records.BuildSubmissionText(), before);
        EXPECT_EQ(records.IsUpdateComplete(), CRecords::not_started);
    }
}

// The log shows where the scores went, but not a password or key that the
// player's address holds: neither the user part nor the query or fragment.
TEST_F(RecordsTest, TheLoggedAddressHidesCredentialsAndQuery) {
    http_fixtures::RefusingPort refusing;
    const std::string host = "127.0.0.1:" + std::to_string(refusing.Port());
    const struct {
        std::string url, logged;
    } cases[] = {
        {"http://" + host + "/submit", "http://" + host + "/submit"},
        {"https://ann:secret@" + host + "/submit", "https://***@" + host + "/submit"},
        {"http://a@b:secret@" + host + "/s@t?key=secret#also", "http://***@" + host + "/s@t?***"},
        {"http://" + host + "?token=secret", "http://" + host + "?***"},
        {"http://" + host + "/x#secret", "http://" + host + "/x#***"},
        {"ftp://ann:secret@" + host + "/", "ftp://***@" + host + "/"},
        {"ann:secret@" + host, "***@" + host},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CRecords records;
        EXPECT_EQ(Submit(records, c.url), CRecords::complete_failure);
        EXPECT_NE(mOutput.find("URL = \"" + c.logged + "\"\n"), std::string::npos) << mOutput;
        EXPECT_EQ(mOutput.find("secret"), std::string::npos) << mOutput;
    }
}

TEST_F(RecordsTest, AbortedUpdateIsAFailureThatKeepsTheQueue) {
    CRecords records;
    records.AddRecord("Ann", 50, "1 - 2", 0, 0);
    LocalHttpServer server("", LocalHttpServer::Mode::Silent);
    records.SetUrl(server.Url());
    CaptureStdout();
    records.UpdateOnlineScores();
    EXPECT_EQ(records.IsUpdateComplete(), CRecords::not_completed);
    const auto start = std::chrono::steady_clock::now();
    records.AbortOnlineUpdate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(records.IsUpdating());
    EXPECT_EQ(records.IsUpdateComplete(), CRecords::complete_failure);
    const std::string output = GetCapturedStdout();
    EXPECT_NE(output.find("Online update aborted!\n"), std::string::npos);
    EXPECT_NE(output.find("TRANSFER RESULT 3\n"), std::string::npos);
    EXPECT_EQ(records.GetPending().size(), 1u);
    EXPECT_FALSE(records.GetRecord(0, 0).sended);
}

TEST_F(RecordsTest, WellFormedRepliesAreRead) {
    struct Case {
        const char* name;
        std::string reply;
        std::string firstDailyName;
        int globalScore;
    };
    const std::vector<Case> cases = {
        {"LF line ends", Reply(1, 1), "d0", 1000},
        {"no LF after the last line", Reply(1, 1).substr(0, Reply(1, 1).size() - 1), "d0", 1000},
        {"CR LF line ends: the CR stays in texts", "1\r\nAl\r\n5\r\n1\r\n0\r\n0\r\n1\r\nBo\r\n6\r\n1\r\n0\r\n0\r\n",
         "Al\r", 6},
        {"more rows than the table holds", Reply(120, 1), "d0", 1000},
        {"no rows, trailing blank line", "0\n0\n\n", "<placeholder>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecords records;
        const std::string placeholder = records.GetRecord(1, 0).name;
        ASSERT_TRUE(records.ReadReply(c.reply));
        EXPECT_EQ(records.GetRecord(1, 0).name, c.firstDailyName == "<placeholder>" ? placeholder : c.firstDailyName);
        EXPECT_EQ(records.GetRecord(2, 0).score, c.globalScore);
    }
    CRecords records;
    ASSERT_TRUE(records.ReadReply(Reply(120, 0)));
    EXPECT_EQ(records.GetRecord(1, 99).name, "d99");
}

TEST_F(RecordsTest, ScoresAddedDuringATransferSurviveToTheNextSubmission) {
    CRecords records;
    records.AddRecord("Ann", 500, "1 - 1", 0, 0);
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", Reply(0, 0)));
    records.SetUrl(server.Url());
    CaptureStdout();
    records.UpdateOnlineScores();
    // While the transfer runs: a better score and a worse one.
    ASSERT_EQ(records.AddRecord("Bob", 900, "2 - 2", 1, 10), 0);
    ASSERT_EQ(records.AddRecord("Cat", 100, "1 - 3", 2, 20), 2);
    ASSERT_EQ(WaitForUpdate(records), CRecords::complete_success);
    GetCapturedStdout();

    // Ann was sent; Bob and Cat are neither dropped nor marked sent.
    EXPECT_FALSE(records.GetRecord(0, 0).sended);
    EXPECT_TRUE(records.GetRecord(0, 1).sended);
    EXPECT_FALSE(records.GetRecord(0, 2).sended);
    ASSERT_EQ(records.GetPending().size(), 2u);
    const std::string expected =
        "2\n"
        "Bob\n900\n2 - 2\n1\n1\n0\n"
        "Cat\n100\n1 - 3\n2\n2\n0\n"
        "2\n"
        "Bob\n900\n2 - 2\n1\n1\n"
        "Cat\n100\n1 - 3\n2\n2\n";
    EXPECT_EQ(records.BuildSubmissionText(), expected);

    LocalHttpServer next(LocalHttpServer::Reply(200, "OK", Reply(0, 0)));
    ASSERT_EQ(Submit(records, next.Url()), CRecords::complete_success);
    ASSERT_EQ(next.Requests().size(), 1u);
    EXPECT_EQ(DecodeSubmission(LocalHttpServer::Body(next.Requests()[0]), CRecords::kDefaultScrambleKey), expected);
    EXPECT_TRUE(records.GetPending().empty());
}

TEST_F(RecordsTest, LocalTableKeepsOrderAndRowCount) {
    CRecords records;
    const std::string placeholder = kv::gui::CStringTable::Instance().GetString(CRecords::kPlaceholderStringId);
    EXPECT_EQ(records.GetRecord(0, 9).name, placeholder);
    EXPECT_EQ(records.GetRecord(0, 9).level, "1 - 1");
    EXPECT_TRUE(records.GetRecord(0, 9).generated);
    EXPECT_TRUE(records.GetRecord(0, 9).sended);

    // Placeholders score 0, so any positive score enters.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(records.AddRecord("p" + std::to_string(i), i * 10, "1 - 1", 0, 0), 0);
    struct Case {
        const char* name;
        int score;
        float satisfaction;
        int place;
        int storedSatisfaction;
    };
    const std::vector<Case> cases = {
        {"equal to the last row: refused", 10, 0, -1, 0},
        {"below the last row: refused", 5, 0, -1, 0},
        {"between: after equal scores", 50, 24, 6, 2},
        {"best: first", 1000, 25, 0, 3},
        {"not a number counts as 0", 60, std::nanf(""), 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t queued = records.GetPending().size();
        const int place = records.AddRecord(c.name, c.score, "1 - 1", 0, c.satisfaction);
        EXPECT_EQ(place, c.place);
        EXPECT_EQ(records.GetLocalTable().size(), 10u);
        EXPECT_EQ(records.GetPending().size(), queued + (place >= 0 ? 1 : 0));
        if (place >= 0) { EXPECT_EQ(records.GetRecord(0, place).satisfaction, c.storedSatisfaction); }
    }
    for (int i = 1; i < 10; ++i) EXPECT_GE(records.GetRecord(0, i - 1).score, records.GetRecord(0, i).score);
    EXPECT_EQ(records.GetRecord(0, 0).score, 1000);

    for (int type : {0, 1, 2}) {
        const int size = type == 0 ? 10 : 100;
        EXPECT_NO_THROW(records.GetRecord(type, size - 1));
        for (int bad : {size, -1}) {
            try {
                records.GetRecord(type, bad);
                ADD_FAILURE() << "no throw for " << bad;
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Wrong place passed to function CRecords::GetRecord !");
            }
        }
    }
}

TEST_F(RecordsTest, ExpiredSubmissionsArePurged) {
    CRecords records;
    records.AddRecord("old", 30, "1 - 1", 0, 0);
    platform::SetSystemTimeAsFileTimeForTests(kNow + 60 * kMinute);
    records.AddRecord("recent", 20, "1 - 1", 0, 0);
    platform::SetSystemTimeAsFileTimeForTests(kNow + 24 * 60 * kMinute);  // "old" is exactly 24 hours old
    records.PurgeExpired();
    ASSERT_EQ(records.GetPending().size(), 1u);
    EXPECT_EQ(records.GetPending()[0].record.name, "recent");
    // 23 h 59 min old: sent with the age 1439.
    platform::SetSystemTimeAsFileTimeForTests(kNow + (60 + 1439) * kMinute);
    records.PurgeExpired();
    EXPECT_EQ(records.BuildSubmissionText().substr(0, 33), "1\nrecent\n20\n1 - 1\n0\n0\n1439\n2\nold\n");

    // A submission dated in the future is dated now.
    platform::SetSystemTimeAsFileTimeForTests(kNow);
    records.PurgeExpired();
    EXPECT_EQ(records.GetPending()[0].time, kNow);
}

// The archive layout of the tables, to build files a test cannot get from
// CRecords itself (wrong row counts).
struct RecordsLayout {
    std::string url;
    std::vector<CRecords::Record> local;
    std::vector<CRecords::SendRecord> pending;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        ar & url & local & pending;
    }
};

template <class T>
std::string Save(const T& value) {
    std::stringstream stream;
    boost::archive::binary_oarchive out(stream);
    out << value;
    return stream.str();
}

void Load(const std::string& bytes, CRecords& records) {
    std::stringstream stream(bytes);
    boost::archive::binary_iarchive in(stream);
    in >> records;
}

TEST_F(RecordsTest, ArchiveRoundTrip) {
    EXPECT_STREQ(boost::serialization::guid<CRecords>(), "tg::CRecords");
    CRecords records;
    records.SetUrl("http://scores.invalid/submit");
    records.AddRecord("Ann", 500, "2 - 3", 7, 24);
    platform::SetSystemTimeAsFileTimeForTests(kNow + 5 * kMinute);
    records.AddRecord("Bob", 400, "2 - 1", 3, 95);
    records.ReadReply(Reply(3, 3));  // the server tables are not saved
    const std::string bytes = Save(records);

    CRecords loaded;
    Load(bytes, loaded);
    EXPECT_EQ(loaded.GetUrl(), "http://scores.invalid/submit");
    ASSERT_EQ(loaded.GetLocalTable().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto &a = records.GetRecord(0, i), &b = loaded.GetRecord(0, i);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.gems, b.gems);
        EXPECT_EQ(a.satisfaction, b.satisfaction);
        EXPECT_EQ(a.generated, b.generated);
        EXPECT_EQ(a.sended, b.sended);
    }
    ASSERT_EQ(loaded.GetPending().size(), 2u);
    EXPECT_EQ(loaded.GetPending()[0].time, kNow);
    EXPECT_EQ(loaded.GetPending()[1].time, kNow + 5 * kMinute);
    EXPECT_EQ(loaded.GetPending()[1].record.name, "Bob");
    EXPECT_TRUE(loaded.GetRecord(1, 0).generated);
    EXPECT_EQ(loaded.BuildSubmissionText(), records.BuildSubmissionText());

    // A submission's time: low 32 bits, then high 32 bits, at the end of it.
    const std::string tail = Save(records.GetPending()[1]);
    const uint64_t t = kNow + 5 * kMinute;
    const uint32_t halves[2] = {static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32)};
    EXPECT_EQ(tail.substr(tail.size() - 8), std::string(reinterpret_cast<const char*>(halves), 8));

    // The layout stand-in writes the fields as CRecords does (only the class
    // preamble differs: CRecords is registered for pointers, so tracked).
    RecordsLayout layout{records.GetUrl(), records.GetLocalTable(), records.GetPending()};
    const std::string layoutBytes = Save(layout);
    ASSERT_NE(bytes.find("http://"), std::string::npos);
    EXPECT_EQ(layoutBytes.substr(layoutBytes.find("http://")), bytes.substr(bytes.find("http://")));

    // Saved again after loading, the same bytes.
    EXPECT_EQ(Save(loaded), bytes);
}

TEST_F(RecordsTest, LocalTableIsBroughtBackToItsRowCountAfterLoading) {
    for (size_t rows : {0u, 3u, 10u, 25u}) {
        SCOPED_TRACE(rows);
        RecordsLayout layout;
        for (size_t i = 0; i < rows; ++i) {
            CRecords::Record r;
            r.name = "r" + std::to_string(i);
            r.score = static_cast<int32_t>(100 - i);
            layout.local.push_back(r);
        }
        CRecords loaded;
        Load(Save(layout), loaded);
        ASSERT_EQ(loaded.GetLocalTable().size(), 10u);
        if (rows > 0) { EXPECT_EQ(loaded.GetRecord(0, 0).name, "r0"); }
        if (rows < 10) { EXPECT_TRUE(loaded.GetRecord(0, 9).generated); }
        if (rows >= 10) { EXPECT_EQ(loaded.GetRecord(0, 9).name, "r9"); }
        EXPECT_GE(loaded.AddRecord("new", 1000, "1 - 1", 0, 0), 0);
        EXPECT_EQ(loaded.GetLocalTable().size(), 10u);
    }
}

}  // namespace
