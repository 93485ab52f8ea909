#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Standard Base64 (RFC 4648 alphabet, "=" padding). A CR LF follows every 64
// output characters, the last line included when it is exactly 64 long.
std::string Base64Encode(const unsigned char* bytes, size_t length);
std::string Base64Encode(const std::string& bytes);

// Skips every byte outside the alphabet (padding, line breaks, blanks), so an
// unpadded text decodes like the padded one. `out` receives the decoded
// bytes; the result tells whether exactly the expected number was produced.
bool Base64Decode(const char* text, size_t length, std::vector<uint8_t>& out);
// The decoded text ends at its first zero byte.
std::string Base64Decode(const std::string& text);

}  // namespace kv
