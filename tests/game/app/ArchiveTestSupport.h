#pragma once
// Shared by the export-key and damaged-save tests: objects of any archived
// class as archive loading builds them, and the save and load of objects
// through a pointer.

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/access.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <new>
#include <sstream>
#include <string>

#include "framework/data/CCheckedIArchive.h"

namespace archive_fixtures {

// An object as the archive library builds one before loading it: through
// its default constructor, private ones included.
template <class T>
T* MakeDefault() {
    void* memory = ::operator new(sizeof(T));
    T* object = static_cast<T*>(memory);
    try {
        boost::serialization::access::construct(object);
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
    return object;
}

// The bytes binary_oarchive writes for the values, in order.
template <class... Values>
std::string SaveValues(const Values&... values) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        (ar << ... << values);
    }
    return stream.str();
}

// The values read back, in order, through the checked archive.
template <class... Values>
void LoadValues(const std::string& bytes, Values&... values) {
    kv::data::LoadChecked(bytes.data(), bytes.size(), [&](auto& ar) { (ar >> ... >> values); });
}

}  // namespace archive_fixtures
