// libFuzzer target: any bytes as a gameplay spreadsheet (tg::CGameplayConfig)
// give the rows it read or its own error, never a crash, a leak or undefined
// behaviour. Built and run by tools/fuzz-xml.

#include "fuzz/GameLoaderHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game_fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game_fuzz::LoadGameplayConfig(data, size);
    return 0;
}
