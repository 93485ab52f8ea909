// libFuzzer target: any bytes as a resource manifest
// (platform::ResourceManifest) give the loaded file or the loader's own error,
// never a crash, a leak or undefined behaviour. Built and run by tools/fuzz-
// xml.

#include "fuzz/XmlLoaderHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xml_fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xml_fuzz::LoadManifest(data, size);
    return 0;
}
