#pragma once
#include <cstdint>
#include <string>

namespace platform {

// File times are Windows FILETIME values: 100-ns units since 1601-01-01 UTC.
uint64_t GetFileTime(const std::string& path);  // st_mtim; 0 when missing
uint64_t GetFileTime(int fd);                   // 0 when fstat fails
uint64_t GetSystemTimeAsFileTime();             // CLOCK_REALTIME
// Makes GetSystemTimeAsFileTime return t; 0 goes back to the real clock.
void SetSystemTimeAsFileTimeForTests(uint64_t t);

// Removes a file (never a folder).
bool DeleteFile(const std::string& path);
// Creates the folder and its missing parents with mode 0700; true when the
// folder exists afterwards. On failure errno holds the cause at the first
// component that could not be made (ENOTDIR when it is a file).
bool CreateDirectories(const std::string& path);
bool FolderExists(const std::string& path);
// An existing entry that is not a folder.
bool FileExists(const std::string& path);
// The working folder in the code page, so that the program can build paths
// on it; "." when its name has no code-page spelling.
std::string GetCurrentDirectory();

// Gives the owner read, write and delete and nobody else any access: folders
// 0700, files 0600. Save files hold persisted Lua code, so a folder other users
// could write would let one user plant code that runs in another's game. False,
// and nothing changed, for a symbolic link, a missing path, another user's
// entry or anything that is neither a file nor a folder.
bool GrantAccess(const std::string& path);

}  // namespace platform
