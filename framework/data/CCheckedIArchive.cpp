#include "framework/data/CCheckedIArchive.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/void_cast.hpp>

#include <cstring>

namespace boost::archive {
template class detail::archive_serializer_map<kv::data::CCheckedIArchive>;
template class basic_binary_iprimitive<kv::data::CCheckedIArchive, char, std::char_traits<char>>;
template class basic_binary_iarchive<kv::data::CCheckedIArchive>;
template class binary_iarchive_impl<kv::data::CCheckedIArchive, char, std::char_traits<char>>;
}  // namespace boost::archive

namespace kv::data {

// The load whose preamble and object number are read next; nested loads
// stack their own.
class CCheckedIArchive::FrameScope {
public:
    FrameScope(CCheckedIArchive& archive, Frame& frame) : mArchive(archive), mOuter(archive.mFrame) {
        frame.outer = mOuter;
        archive.mFrame = &frame;
    }
    ~FrameScope() { mArchive.mFrame = mOuter; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    CCheckedIArchive& mArchive;
    Frame* mOuter;
};

CCheckedIArchive::CCheckedIArchive(const char* data, std::size_t size)
    : detail::CArchiveBytes(data, size), Base(mBuffer, 0) {
    try {
        init(0);
    } catch (const boost::archive::archive_exception& e) {
        Damaged(std::string("not an archive of this program (") + e.what() + ")");
    } catch (const CDamagedArchive&) {
        Damaged("not an archive of this program (its signature's length)");
    }
    // Older formats take other paths through the library; none is written here.
    if (!(get_library_version() == boost::archive::BOOST_ARCHIVE_VERSION()))
        Damaged("written by another version of the archive library");
}

CCheckedIArchive::~CCheckedIArchive() = default;

void CCheckedIArchive::Damaged(const std::string& what) { throw CDamagedArchive(what); }

int CCheckedIArchive::Register(const Serializer& bis) {
    auto found = mClassIds.find(&bis);
    if (found != mClassIds.end())
        return found->second;
    const int id = static_cast<int>(mClasses.size());
    mClasses.push_back(&bis);
    mClassIds.emplace(&bis, id);
    return id;
}

// ---- primitives ----

void CCheckedIArchive::load(bool& t) {
    unsigned char byte = 0;
    load_binary(&byte, 1);
    if (byte > 1)
        Damaged("a flag is neither 0 nor 1");
    t = byte == 1;
}

void CCheckedIArchive::load(std::string& s) {
    std::size_t length = 0;
    load_binary(&length, sizeof length);
    if (length > BytesLeft())
        Damaged("a text is longer than the file");
    s.resize(length);
    if (length > 0)
        load_binary(&s[0], length);
}

void CCheckedIArchive::load(std::wstring& s) {
    std::size_t length = 0;
    load_binary(&length, sizeof length);
    if (length > BytesLeft() / sizeof(wchar_t))
        Damaged("a text is longer than the file");
    s.resize(length);
    if (length > 0)
        load_binary(&s[0], length * sizeof(wchar_t));
}

void CCheckedIArchive::load_override(boost::serialization::collection_size_type& t) {
    std::size_t count = 0;
    load_binary(&count, sizeof count);
    // Every element takes at least a byte.
    if (count > BytesLeft())
        Damaged("a list is longer than the file");
    t = boost::serialization::collection_size_type(count);
}

// ---- class information ----

void CCheckedIArchive::CheckUntracked(const Frame& frame) {
    // Objects without numbers cannot be followed: only a shared pointer may
    // build one, and it frees it.
    if (!frame.tracked && !frame.owner)
        Damaged("a plain pointer to a class whose objects are not numbered");
}

void CCheckedIArchive::load_override(boost::archive::tracking_type& t) {
    int8_t byte = 0;
    load_binary(&byte, 1);
    if (byte != 0 && byte != 1)
        Damaged("a tracking flag is neither 0 nor 1");
    // The library trusts the flag over the class; a class whose objects are
    // numbered must stay numbered, or the numbers after it shift.
    if (!mFrame || !mFrame->cls || (byte == 1) != mFrame->cls->tracking(get_flags()))
        Damaged("a class's tracking does not match the class");
    t = boost::archive::tracking_type(byte == 1);
}

void CCheckedIArchive::load_override(boost::archive::version_type& t) {
    uint32_t version = 0;
    load_binary(&version, sizeof version);
    // Other versions take other paths (a shared pointer of version 0 is the
    // library's old format); this program reads what it writes.
    if (!mFrame || !mFrame->cls || version != static_cast<uint32_t>(mFrame->cls->version()))
        Damaged("a class's version does not match the class");
    t = boost::archive::version_type(version);
}

void CCheckedIArchive::load_override(boost::archive::class_id_type& t) {
    int16_t id = 0;
    load_binary(&id, sizeof id);
    Frame* frame = mFrame;
    if (!frame || !frame->pointer)
        Damaged("a class number outside a pointer");
    const int known = static_cast<int>(mClasses.size());
    if (id == -1) {
        // The null pointer; nothing more is read for it.
    } else if (id < -1 || id > known) {
        Damaged("a class number out of range");
    } else if (id == known) {
        // A new class: only a polymorphic pointer (or one to an abstract
        // class) names it; its name comes next.
        if (frame->declaredSerializer && !frame->declaredSerializer->get_basic_serializer().is_polymorphic())
            Damaged("a new class number where none can be");
    } else {
        const Serializer* cls = mClasses[static_cast<std::size_t>(id)];
        if (!cls->get_bpis_ptr())
            Damaged("a class that is never read through a pointer");
        frame->cls = cls;
        frame->tracked = cls->tracking(get_flags());
        CheckUntracked(*frame);
    }
    t = boost::archive::class_id_type(id);
}

void CCheckedIArchive::load_override(boost::archive::class_name_type& t) {
    std::size_t length = 0;
    load_binary(&length, sizeof length);
    if (length > BOOST_SERIALIZATION_MAX_KEY_SIZE - 1 || length > BytesLeft())
        Damaged("a class name is too long");
    char* key = t;
    if (length > 0)
        load_binary(key, length);
    key[length] = '\0';
    Frame* frame = mFrame;
    if (!frame || !frame->pointer)
        Damaged("a class name outside a pointer");
    const boost::serialization::extended_type_info* eti =
        length > 0 ? boost::serialization::extended_type_info::find(key) : nullptr;
    if (!eti)
        Damaged("unknown class \"" + std::string(key) + "\"");
    // The library would follow a null serializer here.
    const auto* bpis = static_cast<const PointerSerializer*>(
        boost::archive::detail::archive_serializer_map<CCheckedIArchive>::find(*eti));
    if (!bpis)
        Damaged("class \"" + std::string(key) + "\" cannot be read by this program");
    const Serializer* cls = &bpis->get_basic_serializer();
    // The library would give it the number it already has, not the new one.
    if (mClassIds.count(cls))
        Damaged("class \"" + std::string(key) + "\" is numbered twice");
    Register(*cls);
    frame->cls = cls;
    frame->tracked = cls->tracking(get_flags());
    CheckUntracked(*frame);
}

// ---- object numbers ----

void CCheckedIArchive::load_override(boost::archive::object_id_type& t) {
    uint32_t id = 0;
    load_binary(&id, sizeof id);
    Frame* frame = mFrame;
    if (!frame || !frame->cls)
        Damaged("an object number outside an object");
    const int classId = mClassIds.at(frame->cls);
    if (id < mObjects.size()) {
        // A back reference: the library hands out the earlier object's
        // address as the class the reference names, unchecked.
        Object& earlier = mObjects[id];
        if (earlier.classId != classId)
            Damaged("a reference names an object of another class");
        if (frame->pointer && frame->owner) {
            // A shared pointer frees what it holds: only a heap object of its
            // own, and never one that holds the holder (a cycle nothing frees).
            if (!earlier.byPointer)
                Damaged("a shared object is part of another");
            const std::ptrdiff_t holder = Holder();
            if (holder >= 0) {
                if (Reaches(id, static_cast<std::size_t>(holder)))
                    Damaged("objects hold each other");
                mObjects[static_cast<std::size_t>(holder)].holds.push_back(id);
            }
            earlier.owned = true;
            if (!earlier.complete)
                earlier.shared = true;
        }
    } else if (id == mObjects.size()) {
        if (frame->pointer && frame->reference)
            Damaged("a link names an object that is not there");
        Object object;
        object.classId = classId;
        object.byPointer = frame->pointer;
        object.cls = frame->cls;
        if (frame->pointer) {
            object.owned = frame->owner;
            object.viaRaw = !frame->owner;
            const std::ptrdiff_t holder = frame->owner ? Holder() : -1;
            if (holder >= 0)
                mObjects[static_cast<std::size_t>(holder)].holds.push_back(id);
        }
        frame->object = mObjects.size();
        frame->created = true;
        mObjects.push_back(std::move(object));
    } else {
        Damaged("an object number out of order");
    }
    t = boost::archive::object_id_type(id);
}

std::ptrdiff_t CCheckedIArchive::Holder() const {
    // The frame reading the pointer itself is the innermost; its holder is
    // the nearest enclosing heap object.
    for (const Frame* f = mFrame ? mFrame->outer : nullptr; f; f = f->outer)
        if (f->pointer && f->created)
            return static_cast<std::ptrdiff_t>(f->object);
    return -1;
}

bool CCheckedIArchive::Reaches(std::size_t from, std::size_t to) const {
    std::vector<char> seen(mObjects.size(), 0);
    std::vector<std::size_t> todo{from};
    while (!todo.empty()) {
        const std::size_t at = todo.back();
        todo.pop_back();
        if (at == to)
            return true;
        if (seen[at])
            continue;
        seen[at] = 1;
        for (std::size_t next : mObjects[at].holds)
            if (!seen[next])
                todo.push_back(next);
    }
    return false;
}

void CCheckedIArchive::Finish() {
    for (const Object& object : mObjects)
        if (object.byPointer && object.viaRaw && !object.owned && !object.destroyed)
            Damaged("an object nothing holds");
}

void CCheckedIArchive::FreeAbandoned() noexcept {
    for (Object& object : mObjects) {
        if (object.byPointer && object.viaRaw && !object.owned && !object.destroyed && object.complete &&
            object.address) {
            object.destroyed = true;
            object.cls->destroy(object.address);
        }
    }
}

// ---- the library's tables ----

void CCheckedIArchive::register_basic_serializer(const Serializer& bis) {
    Register(bis);
    Base::register_basic_serializer(bis);
}

void CCheckedIArchive::load_object(void* t, const Serializer& bis) {
    // The object a pointer load has just built: the library reads its data
    // without a preamble.
    Frame* outer = mFrame;
    if (outer && outer->pointer && outer->slot && t && *outer->slot == t && outer->cls == &bis &&
        !outer->constructed) {
        outer->constructed = true;
        if (outer->created)
            mObjects[outer->object].address = t;
        Base::load_object(t, bis);
        return;
    }
    Register(bis);
    Frame frame;
    frame.cls = &bis;
    frame.tracked = bis.tracking(get_flags());
    {
        FrameScope scope(*this, frame);
        Base::load_object(t, bis);
    }
    if (frame.created)
        mObjects[frame.object].complete = true;
}

const CCheckedIArchive::PointerSerializer* CCheckedIArchive::load_pointer(
    void*& t, const PointerSerializer* declared,
    const PointerSerializer* (*finder)(const boost::serialization::extended_type_info&)) {
    Frame frame;
    frame.pointer = true;
    frame.declaredSerializer = declared;
    frame.declared = mNextDeclared;
    frame.owner = mNextIsOwner;
    frame.reference = mNextIsReference;
    frame.slot = &t;
    mNextDeclared = nullptr;
    mNextIsOwner = false;
    mNextIsReference = false;
    t = nullptr;

    const PointerSerializer* loaded = nullptr;
    {
        FrameScope scope(*this, frame);
        try {
            loaded = Base::load_pointer(t, declared, finder);
        } catch (...) {
            // Half built: free it (what it holds goes with it), unless a
            // shared pointer already took it, which frees it with the archive.
            if (frame.constructed && t) {
                Object* object = frame.created ? &mObjects[frame.object] : nullptr;
                if (!object || !object->shared) {
                    if (object)
                        object->destroyed = true;
                    frame.cls->destroy(t);
                }
            }
            t = nullptr;
            throw;
        }
    }
    if (frame.constructed) {
        if (frame.created)
            mObjects[frame.object].complete = true;
        // The library would cast it to the pointer's class only after this
        // returns, and leave it behind when that fails.
        if (frame.declared && loaded &&
            !boost::serialization::void_upcast(loaded->get_eti(), *frame.declared, t)) {
            if (frame.created)
                mObjects[frame.object].destroyed = true;
            frame.cls->destroy(t);
            t = nullptr;
            Damaged("an object is not of the class its pointer holds");
        }
    }
    return loaded;
}

}  // namespace kv::data
