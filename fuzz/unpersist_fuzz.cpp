// libFuzzer target: pluto.unpersist must turn any byte string into a value
// or a Lua error, never into a crash, a leak or undefined behaviour; and what
// it returns must survive being called, resumed, walked and persisted again.
// Inputs starting with 'C' are bytecode for one function instead, wrapped in
// a valid stream: the code checks must stop whatever the VM cannot run.
// Built and run by tools/fuzz-unpersist.
//
// With PLUTO_FUZZ_WRITE_SEEDS=<folder> in the environment it writes the
// harness's valid seed streams into that folder and exits instead.

#include "fuzz/UnpersistHarness.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = getenv("PLUTO_FUZZ_WRITE_SEEDS");
    if (dir == nullptr) return 0;
    unpersist_harness::State state;
    std::vector<std::string> seeds = unpersist_harness::SeedStreams(state);
    for (const std::string& code : unpersist_harness::CodeSeeds()) seeds.push_back(code);
    for (size_t i = 0; i < seeds.size(); i++) {
        const std::string path = std::string(dir) + "/seed-" + std::to_string(i);
        FILE* f = fopen(path.c_str(), "wb");
        if (f == nullptr || fwrite(seeds[i].data(), 1, seeds[i].size(), f) != seeds[i].size()) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            exit(1);
        }
        fclose(f);
    }
    fprintf(stderr, "wrote %zu seeds to %s\n", seeds.size(), dir);
    exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh state per input keeps every run reproducible on its own.
    unpersist_harness::State state;
    state.RunInput(data, size);
    return 0;
}
