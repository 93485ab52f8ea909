// libFuzzer target: any bytes as a constants file (tg::CConstantsRegistry),
// handed to every class's group reader, give the constants read or the
// file's refusal, never a crash, a leak or undefined behaviour. Built and run
// by tools/fuzz-xml.

#include "fuzz/GameLoaderHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game_fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game_fuzz::LoadConstants(data, size);
    return 0;
}
