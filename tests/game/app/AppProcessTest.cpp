// The game as its own process: the start-up order its scripts see, and the
// exit status and message boxes of the ways a start can fail.
#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AppTestSupport.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CProfileManager.h"
#include "game/app/CRecords.h"
#include "support/TempDir.h"

using app_test::JoinedLines;
using app_test::ProcessResult;
using app_test::RunGame;
using testing_support::TempDir;

namespace {

// The recording scripts of tests/data/app/startup in a working folder of
// their own, with a manifest of the case's choosing.
class StartupProcess : public ::testing::Test {
protected:
    void SetUp() override {
        app_test::CopyTree(app_test::TestDataDir("startup"), mWork.Path());
        app_test::CopyFonts(mWork.Path());
    }
    ProcessResult Run(int steps) { return RunGame(mWork.Path(), mHome.Path(), {{"PYX_STEP_LIMIT", std::to_string(steps)}}); }
    std::string Calls() const { return JoinedLines(mWork / "calls.txt"); }
    std::string StateFile() const { return mHome / "Tennoc Briarwick/PyxStartup/saves/state"; }

    TempDir mWork, mHome;
};

TEST_F(StartupProcess, ScriptsRunInOrderWithTheApplicationTheRootAgentAndTheMachine) {
    const ProcessResult r = Run(40);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("init.lua | init application CWidgetComposition machine progress 0.00 | loading.lua | "
              "init_loading application CWidgetComposition machine | main.lua | "
              "init application CWidgetComposition machine progress 1.00 | shutdown",
              Calls());
    EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err;
}

TEST_F(StartupProcess, AFirstRunWritesTheProfilesFileAtExit) {
    ASSERT_FALSE(std::filesystem::exists(StateFile()));
    EXPECT_EQ(0, Run(40).status);
    EXPECT_TRUE(std::filesystem::exists(StateFile())) << "profiles count as loaded when there was no file yet";
    EXPECT_EQ(0, Run(40).status);
    EXPECT_TRUE(std::filesystem::exists(StateFile()));
}

// Each way a start can fail ends the program with status 1 and its box.
struct FailedStart {
    const char* name;
    const char* manifest;  // "" keeps the folder's
    bool check;            // run the data-file test (there is no xml.sig)
    const char* box;       // the start of the headless box line
    const char* calls;     // what the scripts saw
    bool exitRoutine;      // the exit routine ran (and wrote the profiles)
};

const FailedStart kFailedStarts[] = {
    {"DataFileTest", "", true,
     "message box: Error!: Some files are modified or missing. Game will not run. Try to re-install the game.", "",
     false},
    {"InitGroup",
     "<resources><group id='Init'><image id='IMAGE_X' path='images\\missing.png'/></group>"
     "<group id='PreGeneral'/><group id='General'/></resources>",
     false, "message box: Resource Error: ", "", false},
    {"BrokenManifest", "<resources><group id='Init'><picture id='X'/></group></resources>", false,
     "message box: Resource Error: ", "", false},
    {"UnknownPreGeneralGroup", "<resources><group id='Init'/><group id='General'/></resources>", false,
     "message box: Resource Error: ", "", false},
    // The loading thread hands its failure over: the main thread shows the
    // box and ends the program before "scripts\main.lua" and without calling
    // "shutdown", since loading never completed.
    {"GeneralGroupOnTheLoadingThread",
     "<resources><group id='Init'/><group id='PreGeneral'/>"
     "<group id='General'><font id='FONT_OK' path='fonts\\DejaVuSans.ttf' size='10'/>"
     "<image id='IMAGE_X' path='images\\missing.png'/></group></resources>",
     false, "message box: Resource Error: ",
     "init.lua | init application CWidgetComposition machine progress 0.00 | loading.lua | "
     "init_loading application CWidgetComposition machine", true},
};

void PrintTo(const FailedStart& c, std::ostream* os) { *os << c.name; }

class FailedStartProcess : public StartupProcess, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(FailedStartProcess, ShowsItsBoxOnceAndExitsWithStatusOne) {
    const FailedStart& c = GetParam();
    if (*c.manifest)
        mWork.Write("properties/resources.xml", c.manifest);
    if (c.check)
        mWork.Write("game.xml", "<data><settings no_check='0'/></data>");
    const ProcessResult r = Run(400);
    EXPECT_EQ(1, r.status) << r.err;
    const size_t at = r.err.find(c.box);
    EXPECT_NE(std::string::npos, at) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("message box:", at + 1)) << "one box only:\n" << r.err;
    EXPECT_EQ(c.calls, Calls());
    EXPECT_EQ(c.exitRoutine, std::filesystem::exists(StateFile()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedStartProcess, ::testing::ValuesIn(kFailedStarts),
                         [](const ::testing::TestParamInfo<FailedStart>& tested) { return tested.param.name; });

// The quit button of the main menu, once loading is long done.
const char kQuitScript[] =
    "300 move 400 440\n"
    "301 down 400 440 0\n"
    "302 up 400 440 0\n";

TEST(GameProcess, TheShippedGameQuitsFromItsMenuWithStatusZero) {
    TempDir home, streams;
    // The quit button of the main menu, once loading is long done.
    const std::string script = streams.Write("script.txt",
                                             "300 move 400 440\n"
                                             "301 down 400 440 0\n"
                                             "302 up 400 440 0\n");
    const ProcessResult r =
        RunGame(app_test::GameDataDir(), home.Path(), {{"PYX_SCRIPT", script}, {"PYX_STEP_LIMIT", "5000"}});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err;
    EXPECT_TRUE(std::filesystem::exists(home / "Tennoc Briarwick/Pyx/saves/state"));
}

}  // namespace

namespace {

TEST_F(StartupProcess, TheLogSwitchSendsBothStreamsToFilesInTheWorkingFolder) {
    mWork.Write("game.xml", "<data><settings no_check='1' log='1'/></data>");
    std::filesystem::remove(mWork / "properties/constants.xml");  // gives one line on standard output
    const ProcessResult r = Run(40);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, testing_support::ReadWholeFile(mWork / "stdout.txt").find("constants: "));
    EXPECT_TRUE(std::filesystem::exists(mWork / "stderr.txt"));
    EXPECT_EQ(std::string::npos, r.out.find("constants: ")) << "nothing left on the real standard output";
}

TEST_F(StartupProcess, ALogFileThatIsALinkIsNotWrittenThrough) {
    mWork.Write("game.xml", "<data><settings no_check='1' log='1'/></data>");
    TempDir elsewhere;
    const std::string target = elsewhere.Write("precious.txt", "keep me");
    std::filesystem::create_symlink(target, mWork / "stdout.txt");
    const ProcessResult r = Run(40);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("keep me", testing_support::ReadWholeFile(target));
    // The standard error file opened, so the complaint is there.
    EXPECT_NE(std::string::npos,
              testing_support::ReadWholeFile(mWork / "stderr.txt").find("the log files could not be opened"));
}

}  // namespace

namespace {

// "saves\state" at start-up, on the shipped game: an intact file is read and
// written again at exit; a damaged one does not lock the player out.
class StateFileProcess : public ::testing::Test {
protected:
    std::string StateFile() const { return mHome / "Tennoc Briarwick/Pyx/saves/state"; }

    // A state file holding one profile, "Ann", current.
    static std::string GoodStateFile() {
        tg::CProfileManager profiles;
        profiles.CreateProfile("Ann");
        profiles.SetCurrentProfile(0);
        tg::CRecords records;
        std::ostringstream stream(std::ios::binary);
        {
            boost::archive::binary_oarchive ar(stream, 0);
            const tg::CProfileManager& p = profiles;
            const tg::CRecords& r = records;
            ar << p << r;
        }
        return tg::CArchiveFile::Encode(stream.str());
    }
    // The names of the profiles in a state file, or "damaged".
    static std::string ProfilesIn(const std::string& file) {
        std::string payload;
        if (!tg::CArchiveFile::Decode(file, payload))
            return "damaged";
        tg::CProfileManager profiles;
        tg::CRecords records;
        try {
            tg::LoadCheckedArchive(payload, [&](auto& ar) { ar >> profiles >> records; });
        } catch (const std::exception& e) {
            return std::string("damaged: ") + e.what();
        }
        std::string names;
        for (int i = 0; i < profiles.EnumProfiles(); ++i)
            names += (i ? " " : "") + profiles.GetProfile(i)->GetName();
        return names;
    }
    void Put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    ProcessResult Run() {
        const std::string script = mStreams.Write("script.txt", kQuitScript);
        return RunGame(app_test::GameDataDir(), mHome.Path(),
                       {{"PYX_SCRIPT", script}, {"PYX_STEP_LIMIT", "5000"}});
    }

    TempDir mHome, mStreams;
};

TEST_F(StateFileProcess, AnIntactFileIsReadAndWrittenAgainAtExit) {
    Put(StateFile(), GoodStateFile());
    const ProcessResult r = Run();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err;
    EXPECT_EQ("Ann", ProfilesIn(testing_support::ReadWholeFile(StateFile())));
    EXPECT_FALSE(std::filesystem::exists(StateFile() + ".damaged"));
}

struct DamagedState {
    const char* name;
    std::string (*damage)(const std::string& good);
    const char* reason;  // the container's words in the box
    bool asideTaken;     // "state.damaged" exists already
};

std::string Truncated(const std::string& good) { return good.substr(0, good.size() / 2); }
std::string BitFlipped(const std::string& good) {
    std::string d = good;
    d[d.size() - 5] = static_cast<char>(d[d.size() - 5] ^ 0x04);
    return d;
}
std::string Emptied(const std::string&) { return ""; }

const DamagedState kDamagedStates[] = {
    {"Truncated", &Truncated, "its length is wrong", false},
    {"BitFlipped", &BitFlipped, "its checksum is wrong", false},
    {"Empty", &Emptied, "the file is empty", false},
    {"EmptyWithAnEarlierDamagedFile", &Emptied, "the file is empty", true},
};

void PrintTo(const DamagedState& c, std::ostream* os) { *os << c.name; }

class DamagedStateProcess : public StateFileProcess, public ::testing::WithParamInterface<DamagedState> {};

TEST_P(DamagedStateProcess, IsKeptAsideAndTheGameStartsAfresh) {
    const DamagedState& c = GetParam();
    const std::string damaged = c.damage(GoodStateFile());
    Put(StateFile(), damaged);
    if (c.asideTaken)
        Put(StateFile() + ".damaged", "an earlier one");
    const std::string aside = StateFile() + (c.asideTaken ? ".damaged1" : ".damaged");

    const ProcessResult r = Run();
    EXPECT_EQ(0, r.status) << r.err;
    const std::string box = "message box: Message: The save file \"" + StateFile() + "\" is damaged (" +
                            c.reason + ") and cannot be loaded.\\nThe file was kept as \"" + aside +
                            "\". The game starts with no profiles and empty score tables.";
    const size_t at = r.err.find(box);
    EXPECT_NE(std::string::npos, at) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("message box:", at + 1)) << "one box only:\n" << r.err;
    // The damaged bytes are kept as they were; the game played on, quit
    // from its menu and wrote a whole file of its own.
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_TRUE(testing_support::ReadWholeFile(aside) == damaged);
    if (c.asideTaken) {
        EXPECT_EQ("an earlier one", testing_support::ReadWholeFile(StateFile() + ".damaged"));
    }
    EXPECT_EQ("", ProfilesIn(testing_support::ReadWholeFile(StateFile()))) << "whole, and empty";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStateProcess, ::testing::ValuesIn(kDamagedStates),
                         [](const ::testing::TestParamInfo<DamagedState>& tested) {
                             return tested.param.name;
                         });

}  // namespace
