#pragma once
// Timed input for the shipped game (a PYX_SCRIPT file), and the places on
// its screens that the tests click.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "support/TempDir.h"

namespace play_script {

struct Point {
    int x, y;
};

// templates\menu.xml and templates\game.xml.
const Point kPlay{270, 312};
const Point kContinue{400, 248};
const Point kQuit{400, 440};
const Point kNext{270, 440};
const Point kBack{530, 440};
const Point kPipelineFront{40, 284};
// The shop (templates\meta.xml): "Next level" and "Menu".
const Point kShopNext{270, 498};
const Point kShopMenu{530, 498};

// A click: press and release one tick apart.
inline void Click(std::ostringstream& script, int tick, Point at) {
    script << tick << " move " << at.x << " " << at.y << "\n"
           << tick << " down " << at.x << " " << at.y << " 0\n"
           << tick + 1 << " up " << at.x << " " << at.y << " 0\n";
}

// Shapes `first` .. `first + count - 1` of the first level: it feeds a shape
// every 2.5 s; each is taken from the front of the pipeline and put into the
// stripe, whose holes all take it (the stripe has slid in and risen to the
// top 7 s after Play). The clicks into the stripe move along it, away from
// the holes filled before.
inline void PlaceShapes(std::ostringstream& script, int firstTick, int first, int count) {
    for (int k = first; k < first + count; ++k) {
        const int tick = firstTick + 250 * (k - first);
        Click(script, tick, kPipelineFront);
        Click(script, tick + 20, Point{100 + 130 * k, 48});
    }
}

// The lines of a run's output that start with prefix.
inline std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// The shipped game in its own process, headless, with the data home `home`,
// played by `script` (written into `streams`) for `steps` ticks; it must end
// normally and show no message box.
inline app_test::ProcessResult Play(const testing_support::TempDir& home, const testing_support::TempDir& streams,
                                    const std::string& script, int steps) {
    const std::string file = streams.Write("script.txt", script);
    const app_test::ProcessResult r =
        app_test::RunGame(app_test::GameDataDir(), home.Path(),
                          {{"PYX_SCRIPT", file}, {"PYX_STEP_LIMIT", std::to_string(steps)}});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err;
    return r;
}

}  // namespace play_script
