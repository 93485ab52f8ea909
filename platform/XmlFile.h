#pragma once
#include <tinyxml.h>

#include <string>

namespace platform {

// Elements nested deeper than this are refused before parsing: TinyXML, and
// the loaders walking its tree, recurse once per level.
constexpr int kMaxXmlDepth = 256;

// Loads an XML file through the path resolver. The file is read into memory
// (newlines normalised as TinyXML does) and parsed from a NUL-padded buffer,
// so a document cut off inside a multi-byte character cannot make TinyXML read
// past its end; TinyXML's own error text and row stay intact. When the file
// cannot be opened the document carries the error TIXML_ERROR_OPENING_FILE,
// its ErrorDesc names the path as written and the reason, and false is
// returned.
//
// Also refused, with an ErrorDesc that names the path: a document without a
// root element, text left after the point where TinyXML stopped (a DOCTYPE
// with an internal subset, stray characters, an embedded NUL), and nesting
// deeper than kMaxXmlDepth.
//
// In a document not declared UTF-8, character references above ASCII
// ("&#1046;") become the code page's byte, or '?' where it has none; TinyXML
// alone would keep only the low byte of the code point.
bool LoadXmlFile(TiXmlDocument& doc, const std::string& path);

// The same checks over text already in memory; name stands for the path in
// error texts and becomes the document's value.
bool ParseXmlText(TiXmlDocument& doc, const std::string& text, const std::string& name);

}  // namespace platform
