#pragma once
// The input archive for save files that may be damaged. It reads exactly the
// bytes boost::archive::binary_oarchive writes, from a buffer whose size it
// knows, and checks every value the archive library would otherwise trust:
// flags, lengths and counts against the bytes left, class numbers, and the
// object numbers of back references. Whatever it refuses is a
// CDamagedArchive, never a crash, a hang or an allocation the file cannot
// account for.
//
// Every class the program exports must be registered for this archive: the
// translation unit holding its BOOST_CLASS_EXPORT_IMPLEMENT includes this
// header before the macro.

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/type_info_implementation.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/data/ArchiveReference.h"

namespace boost::serialization {
class extended_type_info;
}

namespace kv::data {

// What a load throws for anything no intact save can hold.
class CDamagedArchive : public std::runtime_error {
public:
    explicit CDamagedArchive(const std::string& what) : std::runtime_error("damaged save: " + what) {}
};

namespace detail {

// The bytes under the archive, read in place. A base of the archive so that
// it exists before the archive library's bases are built on it.
class CArchiveBytes {
protected:
    class CBuffer : public std::streambuf {
    public:
        CBuffer(const char* data, std::size_t size) {
            char* begin = const_cast<char*>(data);  // never written through
            setg(begin, begin, begin + size);
        }
        uint64_t Left() const { return static_cast<uint64_t>(egptr() - gptr()); }
    };

    CArchiveBytes(const char* data, std::size_t size) : mBuffer(data, size) {}

    CBuffer mBuffer;
};

}  // namespace detail

class CCheckedIArchive
    : private detail::CArchiveBytes,
      public boost::archive::binary_iarchive_impl<CCheckedIArchive, char, std::char_traits<char>> {
    using Base = boost::archive::binary_iarchive_impl<CCheckedIArchive, char, std::char_traits<char>>;
    using Serializer = boost::archive::detail::basic_iserializer;
    using PointerSerializer = boost::archive::detail::basic_pointer_iserializer;

public:
    // Reads and checks the archive's header. The bytes must outlive the archive.
    CCheckedIArchive(const char* data, std::size_t size);
    explicit CCheckedIArchive(const std::string& bytes) : CCheckedIArchive(bytes.data(), bytes.size()) {}
    ~CCheckedIArchive();

    uint64_t BytesLeft() const { return mBuffer.Left(); }

    // After the last read: every object built through a plain pointer must
    // have been taken by a shared pointer (plain pointers own nothing here).
    void Finish();
    // After a failed load: frees what was built through plain pointers and
    // nothing holds. What shared pointers hold goes with the archive.
    void FreeAbandoned() noexcept;

    // A pointer that may only name an object already read (or be null): for
    // links that own nothing, such as a widget's parent, so that the file
    // cannot make them build an object nobody would free.
    template <class T>
    void LoadReference(T*& pointer) {
        mNextIsReference = true;
        *this >> pointer;
    }

    // A plain pointer that owns what it names (a member its class frees in
    // its destructor): its object counts as held, so a finished load does not
    // call it abandoned and a failed one leaves it to its owner.
    template <class T>
    void LoadOwned(T*& pointer) {
        mNextIsOwner = true;
        *this >> pointer;
    }

    // ---- the archive library's interface, overridden to check ----
    template <class T>
    void load_override(T& t) {
        if constexpr (std::is_pointer_v<T>) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            mNextDeclared = &boost::serialization::singleton<
                typename boost::serialization::type_info_implementation<Pointee>::type>::get_const_instance();
        }
        Base::load_override(t);
    }
    template <class T>
    void load_override(boost::shared_ptr<T>& t) {
        mNextIsOwner = true;
        Base::load_override(t);
    }
    void load_override(boost::archive::class_id_optional_type&) {}
    void load_override(boost::archive::tracking_type& t);
    void load_override(boost::archive::class_id_type& t);
    void load_override(boost::archive::class_id_reference_type& t) {
        load_override(static_cast<boost::archive::class_id_type&>(t));
    }
    void load_override(boost::archive::version_type& t);
    void load_override(boost::archive::object_id_type& t);
    void load_override(boost::archive::object_reference_type& t) {
        load_override(static_cast<boost::archive::object_id_type&>(t));
    }
    void load_override(boost::archive::class_name_type& t);
    void load_override(boost::serialization::collection_size_type& t);

    using Base::load;
    void load(bool& t);
    void load(std::string& s);
    void load(std::wstring& s);

    template <class ValueType>
    void load_array(boost::serialization::array_wrapper<ValueType>& a, unsigned int version) {
        if constexpr (std::is_same_v<std::remove_cv_t<ValueType>, bool>) {
            for (std::size_t i = 0; i < a.count(); ++i)
                load(a.address()[i]);
        } else {
            if (a.count() > BytesLeft() / sizeof(ValueType))
                Damaged("an array is longer than the file");
            Base::load_array(a, version);
        }
    }

    // Mirrors of the library's class and object tables, kept beside them so
    // that a number from the file is checked before the library indexes with it.
    void register_basic_serializer(const Serializer& bis);
    void load_object(void* t, const Serializer& bis);
    const PointerSerializer* load_pointer(
        void*& t, const PointerSerializer* declared,
        const PointerSerializer* (*finder)(const boost::serialization::extended_type_info&));

private:
    friend class boost::archive::detail::interface_iarchive<CCheckedIArchive>;
    friend class boost::archive::basic_binary_iarchive<CCheckedIArchive>;
    friend class boost::archive::basic_binary_iprimitive<CCheckedIArchive, char, std::char_traits<char>>;
    friend class boost::archive::load_access;

    struct Object {
        int classId;
        bool byPointer;  // built by a pointer load (a heap object of its own)
        bool complete = false;
        bool viaRaw = false;     // built through a pointer that owns nothing
        bool owned = false;      // some shared pointer holds it
        bool shared = false;     // held by a shared pointer before it was whole
        bool destroyed = false;  // freed here after a failed load
        void* address = nullptr;
        const Serializer* cls = nullptr;
        std::vector<std::size_t> holds;  // the objects its shared pointers hold
    };
    // What the load now under way reads its preamble and object number for.
    struct Frame {
        Frame* outer = nullptr;
        bool pointer = false;
        const Serializer* cls = nullptr;
        const boost::serialization::extended_type_info* declared = nullptr;
        const PointerSerializer* declaredSerializer = nullptr;
        bool owner = false;      // the pointer will own what it names (a shared pointer)
        bool reference = false;  // the pointer may only name an object already read
        bool created = false;    // a new numbered object
        bool constructed = false;
        std::size_t object = 0;  // its entry, once created
        bool tracked = false;
        void** slot = nullptr;
    };
    class FrameScope;

    [[noreturn]] static void Damaged(const std::string& what);
    int Register(const Serializer& bis);
    // The object whose fields the current load belongs to (-1: the caller's).
    std::ptrdiff_t Holder() const;
    bool Reaches(std::size_t from, std::size_t to) const;
    static void CheckUntracked(const Frame& frame);

    std::vector<const Serializer*> mClasses;
    std::map<const Serializer*, int> mClassIds;
    std::vector<Object> mObjects;
    Frame* mFrame = nullptr;
    const boost::serialization::extended_type_info* mNextDeclared = nullptr;
    bool mNextIsOwner = false;
    bool mNextIsReference = false;
};

// An owning plain pointer read through any input archive; the checked one
// counts what it names as held (see LoadOwned).
template <class Archive, class T>
void LoadOwnedPointer(Archive& ar, T*& pointer) {
    ar >> pointer;
}
template <class T>
void LoadOwnedPointer(CCheckedIArchive& ar, T*& pointer) {
    ar.LoadOwned(pointer);
}

// Runs read (a callable taking CCheckedIArchive&) over the bytes; every
// error of the archive library comes out as a CDamagedArchive. When it
// throws, whatever the load had built and nothing else owns is freed.
template <class Read>
void LoadChecked(const char* data, std::size_t size, Read&& read) {
    CCheckedIArchive archive(data, size);
    try {
        read(archive);
        archive.Finish();
    } catch (const boost::archive::archive_exception& e) {
        archive.FreeAbandoned();
        throw CDamagedArchive(e.what());
    } catch (...) {
        archive.FreeAbandoned();
        throw;
    }
}

}  // namespace kv::data

BOOST_SERIALIZATION_REGISTER_ARCHIVE(kv::data::CCheckedIArchive)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(kv::data::CCheckedIArchive)
