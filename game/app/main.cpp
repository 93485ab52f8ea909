// The entry point: the application from its settings to its exit routine.
#include <tinyxml.h>

#include <cstdio>
#include <exception>
#include <string>

#include "game/app/CApplication.h"
#include "game/app/LogRedirect.h"
#include "platform/AppClock.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"

int main() {
    int status = 0;
    try {
        TiXmlBase::SetCondenseWhiteSpace(false);
        platform::SRand(platform::AppClock::GetTickCount());
        tg::CApplication& app = tg::application();
        if (app.GetSettings().log()) {
            std::string error;
            if (!tg::RedirectStandardStreams(&error))
                std::fprintf(stderr, "the log files could not be opened: %s\n", error.c_str());
        }
        app.PreInit();
        app.Init();
        app.Start();
        app.Finish();
        status = app.GetExitStatus();
    } catch (const char* text) {
        // The exit routine does not run: the program's state is unknown.
        platform::ShowMessageBox(text ? text : "", "Message");
        status = 1;
    } catch (const std::exception& e) {
        platform::ShowMessageBox(e.what(), "Message");
        status = 1;
    } catch (...) {
        platform::ShowMessageBox("Unknown error", "Message");
        status = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
