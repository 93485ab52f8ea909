#include "platform/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/CodePage.h"

namespace platform {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    const std::string home = Environment("HOME");
    // A relative HOME would put saves wherever the game was started from.
    if (!home.empty() && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

std::string BaseFolder() {
    std::string base = Environment("PYX_DATA_HOME");
    if (!base.empty())
        return base;
    base = Environment("XDG_DATA_HOME");
    if (!base.empty() && base[0] == '/')
        return base;
    const std::string home = HomeFolder();
    if (home.empty())
        return "";
    return home + (home.back() == '/' ? "" : "/") + ".local/share";
}

}  // namespace

std::string SafeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return "_";
    std::string out = name;
    for (char& c : out) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F)
            c = '_';
    }
    return out;
}

std::string GetUserDataFolder(const std::string& company, const std::string& product) {
    const std::string base = BaseFolder();
    if (base.empty())
        return "";
    const std::string text = CodePage::FromUtf8(base);
    if (CodePage::ToUtf8(text) != base || text.find('\\') != std::string::npos) {
        std::fprintf(stderr,
                     "platform: the data folder base \"%s\" cannot be used; saves go to the working folder\n",
                     base.c_str());
        return "";
    }
    return text + (text.back() == '/' ? "" : "/") + SafeFolderName(company) + "/" + SafeFolderName(product) +
           "/";
}

}  // namespace platform
