#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tg {

// The check that the data tables in "properties" are the ones that shipped:
// each file's checksum must equal its value in section "crc" of the checksum
// file ("xml.sig" in the working folder). The string table is exempt, since a
// translation replaces it.

// CRC-32 over the reflected polynomial 0xEDB88320, register starting at 0 and
// no final inversion (so not the common CRC-32): "abc" gives 0xCA6598D0, no
// bytes give 0.
std::uint32_t CalcCrc(std::size_t length, const unsigned char* bytes);

// Reads the whole file and compares its checksum with expected. On a failure
// prints one of these to standard output, without a line break, and returns
// false:
//   crc: file not found "<path>"
//   crc: file "<path>" was not read properly
//   crc: "<path>" file crc is not valid
bool CheckFileCrc(const std::string& path, std::uint32_t expected);

// The names the check covers in a folder, in listing order: every entry of
// folder + "\*" that is not a folder and not "strings.xml" in any letter case.
// Sub-folders are not descended into. Empty when the folder cannot be read.
std::vector<std::string> ListCheckedDataFiles(const std::string& folder);

// An expected value as the checksum file holds it: a plain unsigned decimal
// that fits 32 bits, blanks around it allowed. Anything else (a sign, other
// characters, too many digits) gives false and leaves value untouched.
bool ParseCrcValue(const std::string& text, std::uint32_t& value);

// The test over "properties" of the working folder: for each checked file in
// listing order, CheckFileCrc("properties\" + name, expected), expected being
// the value of key name in section "crc" of working folder + "\" + sigName,
// 0 when the key is missing or unreadable. Stops at the first failure and
// returns false; true when every file passed or the folder lists nothing.
// Showing the failure to the player is the caller's business.
bool CheckDataFiles(const std::string& sigName);

// The text of a checksum file for the checked files of folder, in the form
// CheckDataFiles reads: "[crc]", then one "name=value" line per file, values
// unsigned decimals. False, with the failing path in error, when a file
// cannot be read or its name cannot be a key of that file (it holds "=", a
// line break, blanks at an end, or differs from another only in letter case).
bool MakeDataFileSig(const std::string& folder, std::string& text, std::string& error);

}  // namespace tg
