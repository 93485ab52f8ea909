#pragma once
// Loading save archives that may be damaged: the checked archive reads
// them, checking every flag, length, count and object number as it goes, so
// that a file whose checksum happens to pass still cannot crash the loader,
// make it allocate without bound or keep half-loaded values. What is left
// here are the checks that know more than the archive does.

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "framework/data/CCheckedIArchive.h"

namespace tg {

// What a load throws for values no intact file can hold.
using CDamagedArchive = kv::data::CDamagedArchive;

namespace archive_checks {

// Refuses bytes that do not start with the archive library's signature
// (the checked archive checks it too, with the rest of the header).
void CheckSignature(const std::string& bytes);

// Count and item version as the archive library writes collections; the
// count must fit the bytes left at minBytesEach per element (the archive
// itself only knows every element takes a byte).
template <class Archive>
size_t LoadCount(Archive& ar, size_t minBytesEach, const char* what) {
    boost::serialization::collection_size_type count(0);
    ar >> count;
    if (boost::serialization::library_version_type(3) < ar.get_library_version()) {
        boost::serialization::item_version_type itemVersion(0);
        ar >> itemVersion;
    }
    const uint64_t n = static_cast<uint64_t>(static_cast<size_t>(count));
    if (minBytesEach == 0) minBytesEach = 1;
    uint64_t left = UINT64_MAX;  // other archives are not for damaged files
    if constexpr (std::is_same_v<Archive, kv::data::CCheckedIArchive>) left = ar.BytesLeft();
    if (n > left / minBytesEach) throw CDamagedArchive(std::string(what) + " count exceeds the file");
    return static_cast<size_t>(n);
}

template <class Archive>
void SaveCount(Archive& ar, size_t count, unsigned int itemVersion = 0) {
    const boost::serialization::collection_size_type c(count);
    const boost::serialization::item_version_type v(itemVersion);
    ar << c << v;
}

// The checked archive checks strings and flags itself; these stay for the
// loaders written before it.
template <class Archive>
void LoadString(Archive& ar, std::string& s) {
    ar >> s;
}

template <class Archive>
bool LoadBool(Archive& ar) {
    bool flag = false;
    ar >> flag;
    return flag;
}

}  // namespace archive_checks

// Reads archive bytes (a save file's payload) with the checked archive:
// read is called with a kv::data::CCheckedIArchive& (a generic lambda,
// [&](auto& ar) { ar >> ...; }, is the usual form). Everything a damaged
// payload causes is a CDamagedArchive ("damaged save: ..."); what the load
// had built and nothing else holds is freed when it throws.
template <class Read>
void LoadCheckedArchive(const std::string& payload, Read&& read) {
    kv::data::LoadChecked(payload.data(), payload.size(), read);
}

}  // namespace tg
