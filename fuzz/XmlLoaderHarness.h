#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The XML loaders a person edits files for, each run over a byte string as
// the whole contents of its file. Shared by the libFuzzer targets and by the
// test that replays the inputs they once crashed on.
namespace xml_fuzz {

// Each returns whether the loader took the file; a refusal is the loader's
// own error, never a crash.
bool LoadDataTable(const uint8_t* data, size_t size);      // kv::CXmlTable
bool LoadTemplates(const uint8_t* data, size_t size);      // kv::gui::CLoader
bool LoadManifest(const uint8_t* data, size_t size);       // platform::ResourceManifest
bool LoadStringTable(const uint8_t* data, size_t size);    // kv::gui::CStringTable

// Headless message boxes, for loaders that report through one.
void Prepare();

// The file the inputs are written to (in a folder of its own under /tmp).
const std::string& InputPath();

}  // namespace xml_fuzz
