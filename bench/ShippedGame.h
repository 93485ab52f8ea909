#pragma once
// The shipped game for the benchmarks that run it whole: started headless
// from data/ in a data home of its own under /tmp, and stepped until its
// loading thread is done. A game that cannot start ends the run, since
// nothing after it would measure anything.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/CApplication.h"
#include "platform/Headless.h"

namespace bench_support {

// homePattern: a mkdtemp pattern; the folder made is returned in home.
inline tg::CApplication& StartShippedGame(const char* homePattern, const char* dataDir, std::string& home) {
    std::vector<char> folder(homePattern, homePattern + std::string(homePattern).size() + 1);
    if (!::mkdtemp(folder.data()) || chdir(dataDir) != 0)
        std::abort();
    home = folder.data();
    setenv("PYX_DATA_HOME", home.c_str(), 1);
    platform::SetHeadless(true);
    tg::CApplication& app = tg::application();
    app.PreInit();
    app.Init();
    for (int i = 0; i < 20000 && !app.mLoadingThreadCompleted; ++i)
        app.StepTicks(1);
    if (!app.mLoadingThreadCompleted || !app.GetScreenImage()) {
        std::fprintf(stderr, "the game did not load\n");
        std::abort();
    }
    return app;
}

}  // namespace bench_support
