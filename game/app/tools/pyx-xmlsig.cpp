// Writes or checks the checksum file "xml.sig" of a data folder, with the
// same listing and checksum the game's start-up test uses.
//
//   pyx-xmlsig <data folder>           writes <data folder>/xml.sig
//   pyx-xmlsig --check <data folder>   exit status 1 when it is not current
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/app/CDataFileCheck.h"
#include "platform/PathResolver.h"

namespace {

const char kSigName[] = "xml.sig";

int Usage() {
    std::fprintf(stderr, "usage: pyx-xmlsig [--check] <data folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--check") == 0) {
        check = true;
        ++arg;
    }
    if (arg + 1 != argc) return Usage();
    const std::string folder = argv[arg];
    // The game lists "properties" relative to its working folder; so do we.
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "pyx-xmlsig: cannot enter \"%s\"\n", folder.c_str());
        return 2;
    }

    std::string text, error;
    if (!tg::MakeDataFileSig("properties", text, error)) {
        std::fprintf(stderr, "pyx-xmlsig: %s/properties: %s\n", folder.c_str(), error.c_str());
        return 2;
    }

    if (check) {
        std::string current;
        if (platform::ReadFile(kSigName, current) && current == text) return 0;
        std::fprintf(stderr,
                     "%s/%s does not match the files in %s/properties (a data file was changed, added or "
                     "removed without it), so the game would refuse to start.\n"
                     "Regenerate it with\n    %s %s\n(or build the target xml_sig) and commit it with the data.\n",
                     folder.c_str(), kSigName, folder.c_str(), argv[0], folder.c_str());
        return 1;
    }

    FILE* out = std::fopen(kSigName, "wb");
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out && std::fclose(out) != 0) return 2;
    if (!written) {
        std::fprintf(stderr, "pyx-xmlsig: cannot write %s/%s\n", folder.c_str(), kSigName);
        return 2;
    }
    return 0;
}
