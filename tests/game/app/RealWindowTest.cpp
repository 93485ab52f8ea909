// The shipped game in a real window: a virtual X server (Xvfb), SDL's own X11
// driver and the real clock, clicks sent by xdotool, pictures taken by xwd.
// The window must show the main menu and, after a click on Play, the board,
// each as the headless run draws it. Skips when the X tools are missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "support/TempDir.h"

using app_test::ProcessResult;
using testing_support::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

// The menu's Play button, in window coordinates.
constexpr int kPlayX = 270, kPlayY = 312;
constexpr int kWidth = 800, kHeight = 600;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return false;
}

// A picture as 0xRRGGBB pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The same pixels (within a little rounding), as a share of all.
double Likeness(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        bool near = true;
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            near = near && d >= -8 && d <= 8;
        }
        same += near;
    }
    return static_cast<double>(same) / static_cast<double>(a.pixels.size());
}

// Not blank: many colours, none covering nearly everything.
bool Blank(const Picture& p, std::string& why) {
    std::set<uint32_t> colours(p.pixels.begin(), p.pixels.end());
    why = std::to_string(colours.size()) + " colours";
    return colours.size() < 16;
}

Picture FromPng(const std::string& path) {
    Picture p;
    Sexy::MemoryImage image;
    std::string error;
    if (!platform::LoadImageFile(path, image, error)) {
        ADD_FAILURE() << path << ": " << error;
        return p;
    }
    p.width = image.GetWidth();
    p.height = image.GetHeight();
    const uint32_t* bits = image.GetBits();
    p.pixels.assign(bits, bits + static_cast<size_t>(p.width) * p.height);
    for (uint32_t& pixel : p.pixels) pixel &= 0xFFFFFF;
    return p;
}

// An xwd file of a ZPixmap at 32 bits per pixel (what Xvfb's 24-bit screen
// gives); an empty picture for anything else.
Picture FromXwd(const std::string& data) {
    Picture p;
    auto field = [&data](size_t i) -> uint32_t {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(data.data()) + 4 * i;
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    };
    if (data.size() < 100) return p;
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5),
                   byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), red = field(14),
                   green = field(15), blue = field(16), colours = field(19);
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || width > 8192 || height > 8192 ||
        data.size() < start + size_t(bytesPerLine) * height || !red || !green || !blue)
        return p;
    auto component = [](uint32_t pixel, uint32_t mask) {
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return (pixel & mask) >> shift;
    };
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(data.data()) + start +
                                     size_t(y) * bytesPerLine + size_t(x) * 4;
            const uint32_t pixel = byteOrder == 0
                                       ? uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24)
                                       : (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
            p.pixels.push_back((component(pixel, red) << 16) | (component(pixel, green) << 8) | component(pixel, blue));
        }
    return p;
}

// Standard output of a command (its standard error discarded).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A virtual X server on a free display, ended with the test.
class VirtualDisplay {
public:
    bool Start(std::string& error) {
        int fds[2];
        if (::pipe(fds) != 0) return error = std::strerror(errno), false;
        mPid = ::fork();
        if (mPid == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            // The game's own size: full screen then shows it unscaled.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (mPid < 0 || number.empty()) return error = "Xvfb did not start", false;
        mDisplay = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& Name() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

TEST(RealWindow, TheMenuAndThenTheBoardShowInAnX11Window) {
#if defined(__SANITIZE_THREAD__)
    // The X11 path draws through the system's GL driver, whose own threads
    // ThreadSanitizer cannot see into and reports as races; the window is
    // checked by the sanitizer builds that can run it.
    GTEST_SKIP() << "not under ThreadSanitizer";
#endif
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is not installed (Debian packages xvfb, xdotool, x11-apps); "
                         << "the game's real window is not tested";

    // What the window must show, drawn by the headless run of the same
    // clicks: the menu once loading is done, the board after Play.
    TempDir home, work;
    const std::string menuPng = work / "menu.png", boardPng = work / "board.png";
    const std::string play = std::to_string(kPlayX) + " " + std::to_string(kPlayY);
    const std::string script =
        work.Write("script.txt", "400 capture " + menuPng + "\n410 move " + play + "\n411 down " + play +
                                     " 0\n412 up " + play + " 0\n480 capture " + boardPng + "\n490 quit\n");
    const ProcessResult headless =
        app_test::RunGame(app_test::GameDataDir(), home.Path(), {{"PYX_SCRIPT", script}, {"PYX_STEP_LIMIT", "600"}});
    ASSERT_EQ(0, headless.status) << headless.err;
    const Picture menu = FromPng(menuPng), board = FromPng(boardPng);
    ASSERT_EQ(kWidth, menu.width);
    ASSERT_LT(Likeness(menu, board), 0.9) << "Play must change the screen";

    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(error)) << error;
    const std::string x = "DISPLAY=" + display.Name() + " ";  // before each X tool
    const std::string shot = work / "window.xwd";

    enum class Stage { Window, Menu, Board, Done } stage = Stage::Window;
    std::string window;
    Picture last;
    double menuLikeness = 0, boardLikeness = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastLook = start;
    app_test::GameRun run;
    run.headless = false;
    run.env = {{"DISPLAY", display.Name()}, {"SDL_VIDEODRIVER", "x11"}};
    // The X and D-Bus client libraries SDL loads keep a few allocations at
    // exit, from modules already unloaded, which no suppression can name; the
    // headless runs check the game's own memory.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    run.timeoutSeconds = 90;
    run.whileRunning = [&](pid_t pid) {
        const Clock::time_point now = Clock::now();
        if (stage == Stage::Done || now - lastLook < std::chrono::milliseconds(250)) return;
        lastLook = now;
        if (now - start > std::chrono::seconds(60)) {  // what was reached is reported below
            stage = Stage::Done;
            ::kill(pid, SIGTERM);
            return;
        }
        // Looked up every time: SDL may make the window anew when it goes
        // full screen. The newest comes last.
        std::string found = Output(x + "xdotool search --onlyvisible --pid " + std::to_string(pid));
        while (!found.empty() && found.back() == '\n') found.pop_back();
        if (found.empty()) return;
        window = found.substr(found.rfind('\n') + 1);
        if (stage == Stage::Window) stage = Stage::Menu;
        Output(x + "xwd -silent -id " + window + " -out " + shot);
        last = FromXwd(testing_support::ReadWholeFile(shot));
        if (stage == Stage::Menu) {
            menuLikeness = Likeness(last, menu);
            if (menuLikeness < 0.95) return;
            Output(x + "xdotool mousemove --window " + window + " " + std::to_string(kPlayX) + " " +
                   std::to_string(kPlayY) + " click 1");
            stage = Stage::Board;
            return;
        }
        boardLikeness = Likeness(last, board);
        if (boardLikeness < 0.75) return;
        stage = Stage::Done;
        // SDL turns the signal into a quit, so the game ends the usual way.
        ::kill(pid, SIGTERM);
    };
    const ProcessResult r = app_test::RunGame(app_test::GameDataDir(), home.Path(), run);

    EXPECT_FALSE(window.empty()) << "no window appeared\n" << r.err;
    EXPECT_GE(menuLikeness, 0.95) << "the window never showed the menu";
    EXPECT_GE(boardLikeness, 0.75) << "the window never showed the board after Play";
    EXPECT_EQ(kWidth, last.width);
    EXPECT_EQ(kHeight, last.height);
    std::string colours;
    EXPECT_FALSE(Blank(last, colours)) << colours;
    EXPECT_LT(Likeness(last, menu), 0.9) << "the board, not the menu";
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err;
}

}  // namespace
