#pragma once
// Loading a link that owns nothing (a widget's parent, a caption's box):
// through the checked archive it may only name an object already read, or be
// null, so that a damaged file cannot make it build an object nobody frees.
// Other input archives read it as a plain pointer.

#include <type_traits>

namespace kv::data {

class CCheckedIArchive;

template <class Archive, class T>
void LoadReference(Archive& ar, T*& pointer) {
    if constexpr (std::is_same_v<Archive, CCheckedIArchive>)
        ar.LoadReference(pointer);
    else
        ar >> pointer;
}

}  // namespace kv::data
