#include "game/app/LogRedirect.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/PathResolver.h"

namespace tg {

namespace {

bool Redirect(const char* name, FILE* stream, std::string* error) {
    // Through the project's opener: it resolves the name and will not write
    // through a symbolic link.
    FILE* file = platform::OpenFile(name, "w");
    if (!file) {
        if (error)
            *error += std::string(error->empty() ? "" : "; ") + "\"" + name + "\" cannot be opened: " +
                      std::strerror(errno);
        return false;
    }
    std::fflush(stream);
    const bool ok = dup2(fileno(file), fileno(stream)) >= 0;
    if (!ok && error)
        *error += std::string(error->empty() ? "" : "; ") + "\"" + name + "\": " + std::strerror(errno);
    std::fclose(file);
    return ok;
}

}  // namespace

bool RedirectStandardStreams(std::string* error) {
    const bool out = Redirect("stdout.txt", stdout, error);
    const bool err = Redirect("stderr.txt", stderr, error);
    return out && err;
}

}  // namespace tg
