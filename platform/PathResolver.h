#pragma once
#include <cstdio>
#include <string>

namespace platform {

// Program paths are code-page (Windows-1251) text written the Windows way:
// relative to the working folder or absolute, with '\' or '/' and any letter
// case ("scripts\init.lua", "PROPERTIES\\shapes.xml"). Every file the program
// opens goes through this resolver, which turns such a path into the UTF-8
// path of the entry that exists on disk.
enum class PathAccess { ForRead, ForWrite };

// Converts, turns '\' into '/', collapses repeated '/', then takes each
// component exactly when it exists, else the entry that matches it ignoring
// case (the first in byte order when several do). An unresolved path for
// reading comes back converted, so the open then fails normally; for writing
// every component but the last must resolve, and the last keeps its spelling
// unless an entry matches it ignoring case.
std::string ResolvePath(const std::string& path, PathAccess access = PathAccess::ForRead);

// The path with '\' turned into '/' and repeated '/' collapsed, still in the
// code page; no look-up on disk.
std::string NormalizePath(const std::string& path);

// stdio modes ("rb", "wb", "ab", "r+b", ...). Writing creates files with mode
// 0600 and refuses a symbolic link as the last component, so a planted link
// cannot redirect a save. A folder is never opened. nullptr (errno set) on
// failure.
FILE* OpenFile(const std::string& path, const char* mode);

// The whole file; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string& contents);

}  // namespace platform
