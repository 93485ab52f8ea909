// The shipped scores screen and a score server, headless, as its own
// process: the address comes from settings.ini in the data home; without a
// usable one nothing is sent, with one the local scores go to a test server
// and its daily and global tables come back onto the screen, and a failed
// submission keeps the scores for the next one. The end of a game, in the
// test's process, sends the game's score the same way.
#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "PlayScript.h"
#include "framework/data/Base64.h"
#include "framework/lua/CLua.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CAppState.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CProfileManager.h"
#include "game/app/CRecords.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"
#include "tests/platform/LocalHttpServer.h"

using app_test::ProcessResult;
using app_test::RunGame;
using http_fixtures::LocalHttpServer;
using http_fixtures::RefusingPort;
using testing_support::TempDir;
using tg::CRecords;

namespace {

using play_script::Click;
using play_script::LinesStarting;
using play_script::Point;

// Places on the screen (templates\menu.xml): the menu's Scores button, the
// scores screen's links and its Back button, the menu's Quit button.
const Point kScores{530, 376};
const Point kGlobalLink{590, 154};
const Point kNextPage{735, 154};
const Point kBack{400, 440};
const Point kQuit{400, 440};

// What the score server has to undo: the form encoding of "Data", Base64
// and the scramble.
std::string DecodeSubmission(const std::string& body) {
    const std::string prefix = "Data=";
    if (body.compare(0, prefix.size(), prefix) != 0)
        return "<no Data field>";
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
    if (!kv::Base64Decode(base64.data(), base64.size(), bytes))
        return "<bad Base64>";
    return CRecords::Scramble(std::string(bytes.begin(), bytes.end()), CRecords::kDefaultScrambleKey);
}

// A reply with `daily` rows named d1, d2... and `global` rows g1, g2...
std::string TablesReply(int daily, int global) {
    std::string text;
    auto table = [&text](int count, const char* prefix) {
        text += std::to_string(count) + "\n";
        for (int i = 1; i <= count; ++i)
            text += prefix + std::to_string(i) + "\n" + std::to_string(10000 - i) + "\n" + std::to_string(i) +
                    "\n0\n0\n";
    };
    table(daily, "d");
    table(global, "g");
    return text;
}

class ScoreServerProcess : public ::testing::Test {
protected:
    std::string Folder() const { return mHome / "Tennoc Briarwick/Pyx"; }
    std::string StateFile() const { return Folder() + "/saves/state"; }

    // settings.ini as a player writes it by hand.
    void WriteSetting(const std::string& line) {
        std::filesystem::create_directories(Folder());
        std::ofstream(Folder() + "/settings.ini", std::ios::trunc) << "[Briarwick Interactive\\Pyx]\n"
                                                                   << line << "\n";
    }

    // "saves\state" with the profile "Ann" and her score of 1234 at level 3,
    // not sent yet; the tables keep `savedUrl` as an earlier run left it.
    void WriteState(const std::string& savedUrl = "") {
        tg::CProfileManager profiles;
        profiles.CreateProfile("Ann");
        profiles.SetCurrentProfile(0);
        CRecords records;
        records.AddRecord("Ann", 1234, "3", 0, 0.0f);
        records.SetUrl(savedUrl);
        std::ostringstream stream(std::ios::binary);
        {
            boost::archive::binary_oarchive ar(stream, 0);
            const tg::CProfileManager& p = profiles;
            const CRecords& r = records;
            ar << p << r;
        }
        std::filesystem::create_directories(Folder() + "/saves");
        std::ofstream(StateFile(), std::ios::binary | std::ios::trunc)
            << tg::CArchiveFile::Encode(stream.str());
    }

    // The score tables the game left in "saves\state" at its exit.
    bool ReadState(CRecords& records) {
        std::string payload;
        if (!tg::CArchiveFile::Decode(testing_support::ReadWholeFile(StateFile()), payload))
            return false;
        tg::CProfileManager profiles;
        try {
            tg::LoadCheckedArchive(payload, [&](auto& ar) { ar >> profiles >> records; });
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return false;
        }
        return true;
    }

    // Opens the scores screen from the menu; `more` adds what follows on it.
    ProcessResult Run(void (*more)(std::ostringstream&) = nullptr) {
        std::ostringstream script;
        Click(script, 300, kScores);
        // Headless ticks take well under a millisecond, the reply from this
        // machine a few: 2000 ticks leave it room on a loaded machine.
        int end = 2300;
        if (more) {
            more(script);
            end = 2700;
        }
        Click(script, end, kBack);
        Click(script, end + 100, kQuit);
        const std::string file = mStreams.Write("script.txt", script.str());
        const ProcessResult r =
            RunGame(app_test::GameDataDir(), mHome.Path(),
                    {{"PYX_SCRIPT", file}, {"PYX_STEP_LIMIT", std::to_string(end + 400)}}, 60);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err;
        return r;
    }

    TempDir mHome, mStreams;
};

// Without a usable address the screen says so and nothing goes out, not
// even to an address an earlier run saved with the tables.
struct NoServer {
    const char* name;
    const char* setting;  // the settings.ini line; "" writes no file; "@" stands for the test server's port
    bool ignoredLine;     // the log says the setting was ignored
};

const NoServer kNoServers[] = {
    {"NoSettingsFile", "", false},
    {"EmptyValue", "ScoreServer=", false},
    {"OnlyBlanks", "ScoreServer=   ", false},
    {"OtherScheme", "ScoreServer=ftp://127.0.0.1:@/scores", true},
    {"FileScheme", "scoreserver=file:///etc/passwd", true},
    {"NoScheme", "ScoreServer=127.0.0.1:@/scores", true},
};

void PrintTo(const NoServer& c, std::ostream* os) { *os << c.name; }

class NoServerProcess : public ScoreServerProcess, public ::testing::WithParamInterface<NoServer> {};

TEST_P(NoServerProcess, ShowsTheLocalTableOnlyAndSendsNothing) {
    const NoServer& c = GetParam();
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", TablesReply(1, 1)),
                           LocalHttpServer::Mode::Answer, 30000);
    std::string setting = c.setting;
    if (const size_t at = setting.find('@'); at != std::string::npos)
        setting.replace(at, 1, std::to_string(server.Port()));
    if (!setting.empty())
        WriteSetting(setting);
    WriteState(server.Url("/saved"));

    const ProcessResult r = Run();
    EXPECT_EQ(std::vector<std::string>({"scores: No score server set: local scores only"}),
              LinesStarting(r.out, "scores"))
        << r.out;
    EXPECT_EQ(
        c.ignoredLine ? 1u : 0u,
        LinesStarting(r.out, "score server setting ignored: only http:// and https:// addresses are used")
            .size())
        << r.out;
    // The refused text itself is not echoed.
    const size_t value = setting.find('=');
    if (c.ignoredLine) {
        EXPECT_EQ(std::string::npos, r.out.find(setting.substr(value + 1))) << r.out;
    }
    EXPECT_EQ(std::string::npos, r.out.find("TRANSFER STRING BEGIN")) << r.out;
    EXPECT_EQ(0, server.Connections());

    CRecords records;
    ASSERT_TRUE(ReadState(records));
    EXPECT_EQ("", records.GetUrl()) << "the saved address no longer stands";
    EXPECT_EQ(1u, records.GetPending().size()) << "the score waits for a server";
    EXPECT_FALSE(records.GetRecord(CRecords::local_scores, 0).sended);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoServerProcess, ::testing::ValuesIn(kNoServers),
                         [](const ::testing::TestParamInfo<NoServer>& tested) { return tested.param.name; });

// After the reply: the second page of the daily table, then the global one.
void BrowseTables(std::ostringstream& script) {
    Click(script, 2300, kNextPage);
    Click(script, 2400, kGlobalLink);
}

TEST_F(ScoreServerProcess, TheLocalScoreIsSentAndTheServersTablesAreShown) {
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", TablesReply(12, 3)),
                           LocalHttpServer::Mode::Answer, 30000);
    WriteSetting("ScoreServer=" + server.Url("/submit"));
    WriteState();

    const ProcessResult r = Run(&BrowseTables);

    // The server got one form post it can read: Ann's pending score and her
    // best unsent one.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(0u, requests[0].find("POST /submit HTTP/1.0\r\n")) << requests[0];
    EXPECT_EQ("1\nAnn\n1234\n3\n0\n0\n0\n1\nAnn\n1234\n3\n0\n0\n",
              DecodeSubmission(LocalHttpServer::Body(requests[0])));

    const std::vector<std::string> lines = LinesStarting(r.out, "scores");
    ASSERT_EQ(6u, lines.size()) << r.out;
    EXPECT_EQ("scores: Sending scores...", lines[0]);
    // Before the reply the server's tables are still empty.
    EXPECT_EQ(0u, lines[1].find("scores daily page 1:  1.  - |  2.  - |")) << lines[1];
    EXPECT_EQ("scores: Scores sent", lines[2]);
    const std::string daily = lines[3], second = lines[4], global = lines[5];
    EXPECT_EQ(0u, daily.find("scores daily page 1:  1.  d1 ")) << daily;
    EXPECT_NE(std::string::npos, daily.find("9999   level 1 |")) << daily;
    EXPECT_NE(std::string::npos, daily.find("| 10.  d10 ")) << daily;
    EXPECT_EQ(std::string::npos, daily.find("d11")) << "ten rows a page: " << daily;
    EXPECT_EQ(0u, second.find("scores daily page 2: 11.  d11 ")) << second;
    EXPECT_NE(std::string::npos, second.find("| 12.  d12 ")) << second;
    EXPECT_NE(std::string::npos, second.find("| 13.  - |")) << second;
    EXPECT_EQ(0u, global.find("scores global page 1:  1.  g1 ")) << global;
    EXPECT_NE(std::string::npos, global.find("|  3.  g3 ")) << global;
    EXPECT_NE(std::string::npos, global.find("|  4.  - |")) << global;

    // Sent: nothing is pending, the row is marked, and the address is the
    // setting's.
    CRecords records;
    ASSERT_TRUE(ReadState(records));
    EXPECT_TRUE(records.GetPending().empty());
    EXPECT_TRUE(records.GetRecord(CRecords::local_scores, 0).sended);
    EXPECT_EQ("Ann", records.GetRecord(CRecords::local_scores, 0).name);
    EXPECT_EQ(server.Url("/submit"), records.GetUrl());
}

// A server that answers with an error, or with something that is no reply,
// or one that cannot be reached: the screen says so and the score stays
// queued and unsent for the next time.
struct FailedServer {
    const char* name;
    int status;  // 0: a port that refuses the connection
    const char* body;
};

const FailedServer kFailedServers[] = {
    {"ServiceUnavailable", 503, "1\nd1\n9\n1\n0\n0\n0\n"},
    {"ErrorPageWithStatus200", 200, "<html><body>Scores are down</body></html>\n"},
    {"CutOffReply", 200, "3\nd1\n9999\n1\n0\n0\n"},
    {"ConnectionRefused", 0, ""},
};

void PrintTo(const FailedServer& c, std::ostream* os) { *os << c.name; }

class FailedServerProcess : public ScoreServerProcess, public ::testing::WithParamInterface<FailedServer> {};

TEST_P(FailedServerProcess, SaysTheServerCouldNotBeReachedAndKeepsTheScorePending) {
    const FailedServer& c = GetParam();
    LocalHttpServer server(LocalHttpServer::Reply(c.status ? c.status : 200, "Status", c.body),
                           LocalHttpServer::Mode::Answer, 30000);
    RefusingPort refusing;
    const std::string url =
        c.status ? server.Url("/submit") : "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/submit";
    WriteSetting("ScoreServer=" + url);
    WriteState();

    const ProcessResult r = Run();
    const std::vector<std::string> lines = LinesStarting(r.out, "scores");
    ASSERT_EQ(3u, lines.size()) << r.out;
    EXPECT_EQ("scores: Sending scores...", lines[0]);
    EXPECT_EQ("scores: The score server could not be reached", lines[2]);
    EXPECT_EQ(c.status ? 1 : 0, server.Connections());

    CRecords records;
    ASSERT_TRUE(ReadState(records));
    ASSERT_EQ(1u, records.GetPending().size());
    EXPECT_EQ("Ann", records.GetPending()[0].record.name);
    EXPECT_EQ(1234, records.GetPending()[0].record.score);
    EXPECT_FALSE(records.GetRecord(CRecords::local_scores, 0).sended);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedServerProcess, ::testing::ValuesIn(kFailedServers),
                         [](const ::testing::TestParamInfo<FailedServer>& tested) {
                             return tested.param.name;
                         });

// The end of a game opens the scores screen, which sends the new score: the
// last life lost in the first level, with a server set.
class GameEndWithServer : public app_test::InProcessApp {
protected:
    std::string StateId() const { return app->GetCurrentState() ? app->GetCurrentState()->GetId() : "none"; }
};

TEST_F(GameEndWithServer, SendsTheScoreOfTheGameJustEnded) {
    LocalHttpServer server(LocalHttpServer::Reply(200, "OK", TablesReply(2, 1)),
                           LocalHttpServer::Mode::Answer, 30000);
    const std::string folder = mHome / "Tennoc Briarwick/Pyx";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/settings.ini")
        << "[Briarwick Interactive\\Pyx]\nScoreServer=" << server.Url("/end") << "\n";
    Start(app_test::GameDataDir());
    StepUntilLoaded();
    app->StepTicks(2);
    Click(270, 312);  // Play
    app->StepTicks(1);
    ASSERT_EQ("game", StateId());
    ASSERT_TRUE(
        app->GetLua().DoString("board.player:SetGlobalScore(900); board.player:SetLives(1); "
                               "level_lost('Time is up.')"));
    Click(270, 440);  // "Scores", under the note
    app->StepTicks(1);
    ASSERT_EQ("scores", StateId());

    // The screen polls on its updates; the transfer runs on its own thread
    // (and may well have ended already, the server being this process).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Lua("scores_view.waiting") == "true" && std::chrono::steady_clock::now() < deadline) {
        app->StepTicks(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ("Scores sent", Lua("label(root:GetWidget('scores'), 'status'):GetText()"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("1\nPlayer\n900\n1\n0\n0\n0\n1\nPlayer\n900\n1\n0\n0\n",
              DecodeSubmission(LocalHttpServer::Body(requests[0])));
    EXPECT_EQ(0u, Lua("label(root:GetWidget('scores'), 'online_0'):GetText()").find(" 1.  d1 "));
    EXPECT_EQ(0u, Lua("label(root:GetWidget('scores'), 'row_0'):GetText()").find(" 1.  Player "));
    EXPECT_EQ("true", Lua("records_manager():GetRecord(0, 0).sended"));
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

}  // namespace
