#pragma once
// Running the game for the shell's tests: as its own process (exit status,
// standard streams) or in the test's process (the application object).
#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>

#include "game/app/CApplication.h"
#include "support/TempDir.h"

namespace app_test {

// The game's own data folder and the shell's test data.
std::string GameDataDir();
std::string TestDataDir(const std::string& name);

// Copies a folder's contents into another (merging), and the font the test
// manifests name into to/fonts.
void CopyTree(const std::string& from, const std::string& to);
void CopyFonts(const std::string& to);

struct ProcessResult {
    int status = -1;  // the exit status, or -1 when the process did not exit normally
    std::string out, err;
};

// Runs the game headless in `workDir` with its data home `dataHome` and the
// extra environment; the program is killed after `timeoutSeconds`.
ProcessResult RunGame(const std::string& workDir, const std::string& dataHome,
                      const std::map<std::string, std::string>& env, int timeoutSeconds = 180);

// A run of the game with more say over it.
struct GameRun {
    std::map<std::string, std::string> env;
    int timeoutSeconds = 180;
    // False: SDL's own drivers and the real clock (DISPLAY from env).
    bool headless = true;
    // Called about every 20 ms while the game runs, with its process id.
    std::function<void(pid_t)> whileRunning;
};
ProcessResult RunGame(const std::string& workDir, const std::string& dataHome, const GameRun& run);

// The lines of a file ("" when it is missing), joined by " | ".
std::string JoinedLines(const std::string& path);

// The application in the test's own process, started the way the entry point
// starts it, in a working folder; stepped by hand.
class InProcessApp : public ::testing::Test {
protected:
    void TearDown() override;

    // PreInit and Init in `workDir`, the data home a temporary folder.
    void Start(const std::string& workDir);
    // Steps until the loading-completed hook has run (at most `maxTicks`).
    void StepUntilLoaded(int maxTicks = 2000);
    void Click(int x, int y);
    void Focus(bool gained);
    // A Lua expression's value in the game's machine, through tostring.
    std::string Lua(const std::string& expression);
    void FinishApp();

    testing_support::TempDir mHome;
    std::string mStartDir;
    tg::CApplication* app = nullptr;
    bool mFinished = false;
};

}  // namespace app_test
