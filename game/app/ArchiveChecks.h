#pragma once
// Checks for loading archives that may be damaged: a length, count or flag
// read from the file is checked before it is used, so that a file whose
// checksum happens to pass still cannot make the loader allocate without
// bound, read an invalid bool or keep half-loaded values.

#include <boost/archive/binary_iarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tg {

// What a load throws for values no intact file can hold.
class CDamagedArchive : public std::runtime_error {
public:
    explicit CDamagedArchive(const std::string& what) : std::runtime_error("damaged save: " + what) {}
};

// While one is alive, the loads on this thread measure what is left of the
// stream; without one they allow up to the largest payload a save file may
// have.
class CScopedArchiveSource {
public:
    explicit CScopedArchiveSource(std::istream& stream);
    ~CScopedArchiveSource();
    CScopedArchiveSource(const CScopedArchiveSource&) = delete;
    CScopedArchiveSource& operator=(const CScopedArchiveSource&) = delete;

    static uint64_t BytesLeft();

private:
    std::istream* mPrevious;
};

namespace archive_checks {

// The archive library reads its signature's length from the stream and
// allocates that much before comparing it, so archive bytes are checked for
// the signature before an input archive is made on them.
void CheckSignature(const std::string& bytes);

// Count and item version as the archive library writes collections; the
// count must fit the bytes left at minBytesEach per element.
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
    if (n > CScopedArchiveSource::BytesLeft() / minBytesEach)
        throw CDamagedArchive(std::string(what) + " count exceeds the file");
    return static_cast<size_t>(n);
}

template <class Archive>
void SaveCount(Archive& ar, size_t count, unsigned int itemVersion = 0) {
    const boost::serialization::collection_size_type c(count);
    const boost::serialization::item_version_type v(itemVersion);
    ar << c << v;
}

// A string as the binary archives store it (its length, then its bytes).
template <class Archive>
void LoadString(Archive& ar, std::string& s) {
    std::size_t length = 0;
    ar >> length;
    if (length > CScopedArchiveSource::BytesLeft()) throw CDamagedArchive("string length exceeds the file");
    std::string text(length, '\0');
    if (length > 0) ar.load_binary(&text[0], length);
    s.swap(text);
}

// A bool is one byte, 0 or 1; anything else is damage, not "true".
template <class Archive>
bool LoadBool(Archive& ar) {
    unsigned char byte = 0;
    ar >> byte;
    if (byte > 1) throw CDamagedArchive("a flag is neither 0 nor 1");
    return byte == 1;
}

}  // namespace archive_checks

// Reads archive bytes (a save file's payload) with every check on: the
// signature first, then read(archive) with the counts measured against the
// bytes left. Throws on damage.
template <class Read>
void LoadCheckedArchive(const std::string& payload, Read&& read) {
    archive_checks::CheckSignature(payload);
    std::istringstream stream(payload, std::ios::binary);
    CScopedArchiveSource source(stream);
    boost::archive::binary_iarchive archive(stream, 0);
    read(archive);
}

}  // namespace tg
