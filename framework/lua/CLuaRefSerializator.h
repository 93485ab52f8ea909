#pragma once

#include <boost/serialization/level.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/wrapper.hpp>

#include <string>

namespace kv::lua {

class CLua;

// Archives a machine-pointer member of another object as the machine's id
// (empty for a null pointer). Loading a non-empty id points the member at the
// machine now registered under it, or null; an empty id leaves the member as
// it was. In a serialize body write
//     kv::lua::CLuaRefSerializator lua(mLua);
//     ar & lua;
// The wrapper is archived as a named, non-const object: a const temporary
// loses its wrapper traits on loading and shifts the class ids of what follows.
class CLuaRefSerializator {
public:
    explicit CLuaRefSerializator(CLua*& member) : mMember(member) {}

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        const std::string id = SavedId();
        ar & id;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) const {
        std::string id;
        ar & id;
        Restore(id);
    }
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version) const {
        boost::serialization::split_member(ar, *this, version);
    }

private:
    std::string SavedId() const;
    void Restore(const std::string& id) const;

    CLua*& mMember;
};

}  // namespace kv::lua

// A plain string in the archive: no class information, never tracked.
BOOST_CLASS_IS_WRAPPER(kv::lua::CLuaRefSerializator)
BOOST_CLASS_IMPLEMENTATION(kv::lua::CLuaRefSerializator, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(kv::lua::CLuaRefSerializator, boost::serialization::track_never)
