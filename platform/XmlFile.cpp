#include "platform/XmlFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/PathResolver.h"

namespace platform {

namespace {

// TinyXML keeps its error text private and only ever fills it from its fixed
// table, which cannot name a file. An explicit instantiation may name a private
// member (access is not checked there), which gives a pointer to it without
// touching the library's header.
struct ErrorDescTag {
    using type = TIXML_STRING TiXmlDocument::*;
    friend type ErrorDescMember(ErrorDescTag);
};
template <typename Tag, typename Tag::type Member>
struct ExposeMember {
    friend typename Tag::type ErrorDescMember(Tag) { return Member; }
};
template struct ExposeMember<ErrorDescTag, &TiXmlDocument::errorDesc>;

void SetOpenError(TiXmlDocument& doc, const std::string& path, int error) {
    doc.ClearError();
    doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    doc.*ErrorDescMember(ErrorDescTag{}) =
        std::string("Failed to open file \"") + path + "\": " + std::strerror(error);
}

}  // namespace

bool LoadXmlFile(TiXmlDocument& doc, const std::string& path) {
    doc.ClearError();
    doc.SetValue(path);
    FILE* file = OpenFile(path, "rb");
    if (!file) {
        SetOpenError(doc, path, errno);
        return false;
    }
    const bool ok = doc.LoadFile(file);
    std::fclose(file);
    return ok;
}

}  // namespace platform
