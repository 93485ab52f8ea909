#include "platform/XmlFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

// TinyXML keeps its error text and position private and only ever fills them
// from its fixed table and its own cursor, which cannot name a file. An
// explicit instantiation may name a private member (access is not checked
// there), which gives a pointer to it without touching the library's header.
struct ErrorDescTag {
    using type = TIXML_STRING TiXmlDocument::*;
    friend type ErrorDescMember(ErrorDescTag);
};
struct ErrorLocationTag {
    using type = TiXmlCursor TiXmlDocument::*;
    friend type ErrorLocationMember(ErrorLocationTag);
};
template <typename Tag, typename Tag::type Member>
struct ExposeMember {
    friend typename Tag::type ErrorDescMember(Tag) { return Member; }
};
template <typename Tag, typename Tag::type Member>
struct ExposeLocation {
    friend typename Tag::type ErrorLocationMember(Tag) { return Member; }
};
template struct ExposeMember<ErrorDescTag, &TiXmlDocument::errorDesc>;
template struct ExposeLocation<ErrorLocationTag, &TiXmlDocument::errorLocation>;

// TinyXML may step up to three bytes past the terminator when the text ends
// inside a multi-byte character; it stops at the next NUL it reads.
constexpr size_t kPadding = 16;

// A row and column of -1 stand for no position (ErrorRow 0).
void SetFileError(TiXmlDocument& doc, int id, const std::string& text, int row = -1, int col = -1) {
    doc.ClearError();
    doc.SetError(id, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    doc.*ErrorDescMember(ErrorDescTag{}) = text;
    TiXmlCursor& at = doc.*ErrorLocationMember(ErrorLocationTag{});
    at.row = row;
    at.col = col;
}

void SetOpenError(TiXmlDocument& doc, const std::string& path, int error) {
    SetFileError(doc, TiXmlBase::TIXML_ERROR_OPENING_FILE,
                 std::string("Failed to open file \"") + path + "\": " + std::strerror(error));
}

// Zero-based row and column of a position, TinyXML's way (newlines are
// already normalised to '\n').
void RowAndColumn(const std::string& text, size_t pos, int& row, int& col) {
    row = col = 0;
    for (size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++row;
            col = 0;
        } else {
            ++col;
        }
    }
}

void SetErrorAt(TiXmlDocument& doc, int id, const std::string& name, const std::string& text, size_t pos,
                const std::string& what) {
    int row, col;
    RowAndColumn(text, pos, row, col);
    SetFileError(doc, id, "\"" + name + "\", row " + std::to_string(row + 1) + ": " + what, row, col);
}

bool StartsWith(const std::string& text, size_t pos, const char* prefix) {
    return text.compare(pos, std::strlen(prefix), prefix) == 0;
}

bool StartsWithIgnoringCase(const std::string& text, size_t pos, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (pos > text.size() || text.size() - pos < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// TinyXML's test for the first character of an element name.
bool StartsElementName(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u) || c == '_';
}

// CR LF and lone CR become LF, as TinyXML's own file reader does.
std::string NormaliseNewlines(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

// Where the markup at pos ends (one past its last byte), for the kinds of
// markup whose insides TinyXML reads verbatim; npos when it is not one.
size_t EndOfVerbatim(const std::string& text, size_t pos) {
    auto after = [&](const char* close, size_t from) {
        const size_t end = text.find(close, from);
        return end == std::string::npos ? text.size() : end + std::strlen(close);
    };
    if (StartsWith(text, pos, "<!--"))
        return after("-->", pos + 4);
    if (StartsWith(text, pos, "<![CDATA["))
        return after("]]>", pos + 9);
    return std::string::npos;
}

// The offset of the first element opened deeper than kMaxXmlDepth, or npos.
// Follows TinyXML's reading of markup closely enough to never count fewer
// levels than it recurses.
size_t FindTooDeep(const std::string& text) {
    int depth = 0;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        const size_t verbatim = EndOfVerbatim(text, i);
        if (verbatim != std::string::npos) {
            i = verbatim;
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '/') {
            if (depth > 0)
                --depth;
        } else if (StartsElementName(next)) {
            // To the end of the tag; quoted attribute values may hold '>'.
            size_t j = i + 1;
            char quote = 0;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= text.size())
                return std::string::npos;
            if (text[j - 1] != '/' && ++depth > kMaxXmlDepth)
                return i;
            i = j + 1;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        if (close == std::string::npos)
            return std::string::npos;
        i = close + 1;
    }
    return std::string::npos;
}

// Whether TinyXML will read the document as UTF-8: a byte-order mark, or a
// leading declaration whose encoding is empty, "UTF-8" or "UTF8".
bool DeclaredUtf8(const std::string& text) {
    if (StartsWith(text, 0, "\xEF\xBB\xBF"))
        return true;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && IsXmlSpace(text[i]))
            ++i;
        if (!StartsWith(text, i, "<!--"))
            break;
        const size_t end = text.find("-->", i + 4);
        if (end == std::string::npos)
            return false;
        i = end + 3;
    }
    if (!StartsWithIgnoringCase(text, i, "<?xml"))
        return false;
    const size_t end = text.find('>', i);
    const std::string decl = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    size_t at = std::string::npos;
    for (size_t k = 0; k < decl.size(); ++k)
        if (StartsWithIgnoringCase(decl, k, "encoding")) {
            at = k + 8;
            break;
        }
    if (at == std::string::npos)
        return true;
    while (at < decl.size() && IsXmlSpace(decl[at]))
        ++at;
    if (at >= decl.size() || decl[at] != '=')
        return true;
    ++at;
    while (at < decl.size() && IsXmlSpace(decl[at]))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return true;
    const size_t close = decl.find(decl[at], at + 1);
    const std::string encoding =
        decl.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    return encoding.empty() || (encoding.size() == 5 && StartsWithIgnoringCase(encoding, 0, "UTF-8")) ||
           (encoding.size() == 4 && StartsWithIgnoringCase(encoding, 0, "UTF8"));
}

// The code point of a numeric character reference at pos ("&#1046;",
// "&#x416;") as TinyXML reads one, with its length; false when it is not one.
bool ReadCharacterReference(const std::string& text, size_t pos, uint32_t& codePoint, size_t& length) {
    if (!StartsWith(text, pos, "&#"))
        return false;
    size_t i = pos + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    const size_t digits = i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] != ';'; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Beyond Unicode stays beyond it (and so becomes '?').
        value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(digit), 0x110000);
    }
    if (i >= text.size() || i == digits)
        return false;
    codePoint = static_cast<uint32_t>(value);
    length = i + 1 - pos;
    return true;
}

// Replaces character references above ASCII with the code page's byte, or
// '?', outside comments and CDATA sections.
std::string ResolveReferencesToCodePage(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t verbatim = EndOfVerbatim(text, i);
            if (verbatim != std::string::npos) {
                out.append(text, i, verbatim - i);
                i = verbatim;
                continue;
            }
        }
        uint32_t codePoint;
        size_t length;
        if (text[i] == '&' && ReadCharacterReference(text, i, codePoint, length) && codePoint >= 0x80) {
            const int byte = CodePage::FromUnicode(codePoint);
            out += byte <= 0 ? '?' : static_cast<char>(byte);
            i += length;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

bool ParseXmlText(TiXmlDocument& doc, const std::string& raw, const std::string& name) {
    doc.Clear();
    doc.ClearError();
    doc.SetValue(name);
    std::string text = NormaliseNewlines(raw);
    if (!DeclaredUtf8(text))
        text = ResolveReferencesToCodePage(text);

    const size_t tooDeep = FindTooDeep(text);
    if (tooDeep != std::string::npos) {
        SetErrorAt(doc, TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, name, text, tooDeep,
                   "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
        return false;
    }

    const size_t size = text.size();
    text.append(kPadding, '\0');
    const char* start = text.c_str();
    const char* stop = doc.Parse(start, nullptr, TIXML_DEFAULT_ENCODING);
    if (doc.Error())
        return false;

    // TinyXML ends quietly at markup it cannot place (the rest of a DOCTYPE's
    // internal subset, stray text) and at a NUL byte.
    const size_t end = stop ? static_cast<size_t>(stop - start) : size;
    if (end < size) {
        size_t rest = end;
        while (rest < size && IsXmlSpace(text[rest]))
            ++rest;
        if (rest < size) {
            doc.Clear();
            const bool nul = text[rest] == '\0';
            SetErrorAt(
                doc, nul ? TiXmlBase::TIXML_ERROR_EMBEDDED_NULL : TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN,
                name, text, rest, nul ? "a NUL byte in the text" : "unreadable text outside the elements");
            return false;
        }
    }
    if (!doc.RootElement()) {
        doc.Clear();
        SetFileError(doc, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, "\"" + name + "\": no root element");
        return false;
    }
    return true;
}

bool LoadXmlFile(TiXmlDocument& doc, const std::string& path) {
    doc.Clear();
    doc.ClearError();
    doc.SetValue(path);
    FILE* file = OpenFile(path, "rb");
    if (!file) {
        SetOpenError(doc, path, errno);
        return false;
    }
    std::string raw;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        raw.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        SetOpenError(doc, path, error);
        return false;
    }
    if (raw.empty()) {
        // TinyXML's own answer to an empty file.
        doc.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    return ParseXmlText(doc, raw, path);
}

}  // namespace platform
