// libFuzzer target: any bytes as the score server's reply
// (tg::CRecords::ReadReply) give the tables read or a refusal that leaves
// them as they were, never a crash, a leak or undefined behaviour. Built and
// run by tools/fuzz-xml.

#include "fuzz/GameLoaderHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game_fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game_fuzz::ReadScoreReply(data, size);
    return 0;
}
