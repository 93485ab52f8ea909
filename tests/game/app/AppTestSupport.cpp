#include "AppTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/data/CStringTable.h"
#include "framework/lua/CLua.h"
#include "platform/Headless.h"
#include "platform/MessageBox.h"
#include "platform/WidgetManager.h"
#include "support/HeadlessScenario.h"

namespace fs = std::filesystem;

namespace app_test {

std::string GameDataDir() { return testing_support::SourceDir() + "/data"; }

std::string TestDataDir(const std::string& name) { return testing_support::SourceDir() + "/tests/data/app/" + name; }

void CopyTree(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void CopyFonts(const std::string& to) {
    fs::create_directories(to + "/fonts");
    testing_support::CopyFile(testing_support::FontFile(), to + "/fonts/DejaVuSans.ttf");
}

ProcessResult RunGame(const std::string& workDir, const std::string& dataHome,
                      const std::map<std::string, std::string>& env, int timeoutSeconds) {
    GameRun run;
    run.env = env;
    run.timeoutSeconds = timeoutSeconds;
    return RunGame(workDir, dataHome, run);
}

ProcessResult RunGame(const std::string& workDir, const std::string& dataHome, const GameRun& run) {
    const int timeoutSeconds = run.timeoutSeconds;
    ProcessResult result;
    testing_support::TempDir streams;
    const std::string outFile = streams / "stdout", errFile = streams / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe work would be strictly right, but
        // the test process runs no other threads that matter here.
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        if (run.headless) {
            setenv("PYX_HEADLESS", "1", 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        } else {
            unsetenv("PYX_HEADLESS");
            unsetenv("SDL_VIDEODRIVER");
        }
        setenv("PYX_DATA_HOME", dataHome.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("PYX_SCRIPT");
        unsetenv("PYX_STEP_LIMIT");
        for (const auto& [name, value] : run.env)
            setenv(name.c_str(), value.c_str(), 1);
        if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr))
            _exit(126);
        execl(PYX_GAME_EXE, PYX_GAME_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_GT(pid, 0) << std::strerror(errno);
    if (pid <= 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int wstatus = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << "the game did not end within " << timeoutSeconds << " s";
            break;
        }
        if (run.whileRunning)
            run.whileRunning(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    result.out = testing_support::ReadWholeFile(outFile);
    result.err = testing_support::ReadWholeFile(errFile);
    return result;
}

std::string JoinedLines(const std::string& path) {
    std::ifstream in(path);
    std::string line, joined;
    while (std::getline(in, line))
        joined += (joined.empty() ? "" : " | ") + line;
    return joined;
}

void InProcessApp::Start(const std::string& workDir) {
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    mStartDir = cwd;
    ASSERT_EQ(0, chdir(workDir.c_str()));
    platform::SetHeadless(true);
    setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
    kv::gui::CStringTable::DestroyInstance();  // the table of this working folder
    platform::ClearMessageBoxLog();
    app = &tg::application();
    app->PreInit();
    app->Init();
}

void InProcessApp::StepUntilLoaded(int maxTicks) {
    for (int i = 0; i < maxTicks && !app->mShutdown; ++i) {
        if (app->mLoadingThreadCompleted)
            break;
        app->StepTicks(1);
    }
    // The tick that joins the thread runs the loading-completed hook first.
    ASSERT_TRUE(app->mLoadingThreadCompleted);
}

void InProcessApp::Click(int x, int y) {
    Sexy::WidgetManager& wm = *app->mWidgetManager;
    wm.MouseMove(x, y);
    app->StepTicks(1);
    wm.MouseDown(x, y, 0, 1);
    app->StepTicks(1);
    wm.MouseUp(x, y, 0, 1);
    app->StepTicks(1);
}

void InProcessApp::Focus(bool gained) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    app->QueueEvent(e);
    app->StepTicks(1);
}

std::string InProcessApp::Lua(const std::string& expression) {
    EXPECT_TRUE(app->GetLua().DoString("lua_test_value = tostring(" + expression + ")")) << expression;
    lua_State* L = app->GetLua().GetState();
    lua_getglobal(L, "lua_test_value");
    const char* s = lua_tostring(L, -1);
    const std::string value = s ? s : "<nil>";
    lua_pop(L, 1);
    return value;
}

void InProcessApp::FinishApp() {
    if (app && !mFinished) {
        app->Shutdown();
        app->WaitForLoadingThread();
        app->Finish();
        mFinished = true;
    }
}

void InProcessApp::TearDown() {
    if (app) {
        app->SetArchiveFlag(0);
        FinishApp();
        tg::DestroyApplicationForTests();
        app = nullptr;
    }
    kv::gui::CStringTable::DestroyInstance();
    unsetenv("PYX_DATA_HOME");
    if (!mStartDir.empty()) {
        EXPECT_EQ(0, chdir(mStartDir.c_str()));
    }
}

}  // namespace app_test
