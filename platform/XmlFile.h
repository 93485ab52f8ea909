#pragma once
#include <tinyxml.h>

#include <string>

namespace platform {

// Loads an XML file through the path resolver. The file is opened here and
// handed to TinyXML as a FILE*, so TinyXML's own error text and row stay
// intact. When the file cannot be opened the document carries the error
// TIXML_ERROR_OPENING_FILE, its ErrorDesc names the path as written and the
// reason, and false is returned.
bool LoadXmlFile(TiXmlDocument& doc, const std::string& path);

}  // namespace platform
