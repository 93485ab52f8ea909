#pragma once
#include <string>

namespace platform {

// The user's data folder of a product: base + company + "/" + product + "/".
// The base is $PYX_DATA_HOME, else $XDG_DATA_HOME when it is absolute, else
// ~/.local/share (the home folder from the passwd entry when HOME is unset
// or not absolute).
// In the names, '/', '\' and control characters become '_', and an empty
// name, "." or ".." becomes "_". Like every path the program builds, the
// result is code-page text; the resolver turns it into the UTF-8 folder on
// disk. Empty when there is no base, or when the base has no code-page
// spelling (saves then go to the working folder).
std::string GetUserDataFolder(const std::string& company, const std::string& product);

// One folder name made safe as above (code page in, code page out).
std::string SafeFolderName(const std::string& name);

}  // namespace platform
