// libFuzzer target: any bytes as scene definitions (tg::CSceneLoader) give
// the scenes it read or its own error, never a crash, a leak or undefined
// behaviour. Built and run by tools/fuzz-xml.

#include "fuzz/GameLoaderHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game_fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game_fuzz::LoadScenes(data, size);
    return 0;
}
