// The entry point: the application from its settings to its exit routine.
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "game/app/CApplication.h"
#include "game/app/EntryPoint.h"
#include "game/app/LogRedirect.h"
#include "platform/AppClock.h"
#include "platform/Headless.h"
#include "platform/Random.h"

int main() {
    const int status = tg::RunGuarded([] {
        TiXmlBase::SetCondenseWhiteSpace(false);
        // A headless run is a replay: the same input gives the same frames.
        platform::SRand(platform::IsHeadless() ? 1u : platform::AppClock::GetTickCount());
        tg::CApplication& app = tg::application();
        if (app.GetSettings().log()) {
            // A second copy must end before it truncates the running copy's logs.
            app.ApplyProductNames();
            if (!app.AcquireSingleInstanceLock())
                return 0;
            std::string error;
            if (!tg::RedirectStandardStreams(&error))
                std::fprintf(stderr, "the log files could not be opened: %s\n", error.c_str());
        }
        app.PreInit();
        if (app.Init())
            app.Start();
        app.Finish();
        return app.GetExitStatus();
    });
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
