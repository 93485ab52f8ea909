#pragma once
// Checked script references: how a program object reaches a Lua script.
//
// Programs own their objects through boost::shared_ptr. A script never holds
// a bare pointer to one; its value holds a LuaRef, which knows whether the
// object still exists:
//
// - An object a script made with a class constructor is owned by the script:
//   its LuaRef keeps it alive (one owner shared by every script value that
//   came from it, casts included) until the collector drops the last one.
// - An adopting operation (AddWidget, InsertParticle, ...) takes a bound
//   argument of type Adopted<T>: Get() is the object in a shared pointer the
//   program keeps, Commit() after a successful add makes the script's values
//   mere observers. An add that throws leaves the script owning the object.
//   An object the program already owns is shared, never given a second owner.
// - Anything handed to a script (a result or argument of type T*, T&, a Lua
//   call's argument) goes as an observing LuaRef: it never keeps the object
//   alive. A class takes part when it derives from
//   boost::enable_shared_from_this; this header then converts its pointers
//   and references on their way to Lua, so no binding can hand out a bare one.
//   Only an object no shared pointer owns (a stack or member object of the
//   program) goes bare, and its owner must outlive the scripts that see it.
// - Using an object that is gone is a Lua error naming its class
//   ("CButtonWidget: the object no longer exists"), never a crash. A call
//   keeps the objects it was given alive until it returns.
//
// After registering classes, call GuardScriptReferences on the state: luabind's
// own operator fallbacks (tostring, ==, ...) reach for the object outside its
// error handling, so they are replaced by ones that do not.
//
// Binding a class: kv::lua::BindClass<T, Base>("T") in place of
// luabind::class_<T, Base>("T"); the holder is LuaRef of the root of T's
// hierarchy, so that every value of the hierarchy can be adopted. A member
// reached through its owner (a widget's image) is returned as
// LuaRef<Member>::Part(owner, member): it lives as long as its owner. Results
// are returned as LuaRef or as T* / T&, never as boost::shared_ptr, which
// luabind would hand over as a second owner.

#include <lua.hpp>

#include <luabind/detail/inheritance.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/luabind.hpp>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <stdexcept>

#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kv::lua {

namespace detail {

template <class T, class = void>
struct SharedRoot {
    static constexpr bool value = false;
    using type = T;
};

template <class T>
struct SharedRoot<T, std::void_t<typename decltype(std::declval<T&>().weak_from_this())::element_type>> {
    static constexpr bool value = true;
    using type = typename decltype(std::declval<T&>().weak_from_this())::element_type;
};

}  // namespace detail

// True for a class whose objects the program owns through boost::shared_ptr
// (it derives from boost::enable_shared_from_this).
template <class T>
inline constexpr bool kIsShared = detail::SharedRoot<T>::value;

// The class whose LuaRef holds every object of T's hierarchy (T itself for
// a class outside shared ownership); keeps T's constness.
template <class T>
using LuaRefRoot = typename detail::SharedRoot<T>::type;

// The Lua name of a C++ class: the one given to BindClass or NameLuaClass,
// else the C++ name without its namespaces.
void NameLuaClass(const std::type_info& type, const std::string& name);
std::string LuaClassName(const std::type_info& type);
[[noreturn]] void ThrowObjectGone(const std::type_info& type);

void GuardScriptReferences(lua_State* L);

template <class T>
class LuaRef {
public:
    using element_type = T;

    // An empty reference: pushed as nil.
    LuaRef() = default;

    // An object a script just made: the script owns it.
    template <class U>
    explicit LuaRef(U* made) {
        if (!made)
            return;
        mOwner = boost::make_shared<boost::shared_ptr<T>>(boost::shared_ptr<T>(made));
        mObject = *mOwner;
        mType = &typeid(*made);
    }

    // An object the program owns, seen by the script.
    static LuaRef Observe(const boost::weak_ptr<T>& object, const std::type_info& type) {
        LuaRef ref;
        ref.mObject = object;
        ref.mType = &type;
        return ref;
    }

    // A member of an object, alive as long as that object is. A member of an
    // object no shared pointer owns goes unchecked (see above).
    template <class Owner>
    static LuaRef Part(Owner& owner, T& member) {
        if constexpr (kIsShared<Owner>) {
            if (const auto shared = owner.weak_from_this().lock())
                return Observe(boost::shared_ptr<T>(shared, &member), typeid(T));
        }
        LuaRef ref;
        ref.mOwner = boost::make_shared<boost::shared_ptr<T>>(&member, [](T*) {});
        ref.mObject = *ref.mOwner;
        ref.mType = &typeid(T);
        ref.mUnchecked = true;
        return ref;
    }

    // The object; null for an empty reference. Throws std::runtime_error
    // naming the class when the object is gone.
    T* Get() const {
        if (!mType)
            return nullptr;
        const boost::shared_ptr<T> object = mObject.lock();
        if (!object)
            ThrowObjectGone(*mType);
        return object.get();
    }

    boost::shared_ptr<T> Lock() const {
        Get();
        return mObject.lock();
    }

    bool IsOwnedByScript() const { return !mUnchecked && mOwner && *mOwner; }

    // The program took the object over: every script value made from this
    // one goes on seeing it without keeping it alive.
    void ReleaseToProgram() {
        if (mOwner && !mUnchecked)
            mOwner->reset();
    }

private:
    // Shared by copies, so that a cast of a script's own object owns it too
    // and one adoption releases them all.
    boost::shared_ptr<boost::shared_ptr<T>> mOwner;
    boost::weak_ptr<T> mObject;
    const std::type_info* mType = nullptr;  // the object's class; null when empty
    bool mUnchecked = false;  // a member of an object the program holds otherwise
};

// luabind reaches the object through this (found by argument-dependent
// lookup); it throws when the object is gone, which luabind turns into a Lua
// error of the call.
template <class T>
T* get_pointer(const LuaRef<T>& ref) {
    return ref.Get();
}

// The class to bind T with: its holder is the LuaRef of its hierarchy.
template <class T, class... Bases>
using LuaClass = luabind::class_<T, Bases..., LuaRef<LuaRefRoot<T>>>;

template <class T, class... Bases>
LuaClass<T, Bases...> BindClass(const char* name) {
    NameLuaClass(typeid(T), name);
    return LuaClass<T, Bases...>(name);
}

// Pushes a program object for a script: an observing reference, nil for null.
// The reference keeps the pointer's own class, so that an object of a class
// that is not bound shows the methods of the class it was handed out as.
template <class T>
void PushObserved(lua_State* L, T* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if constexpr (kIsShared<T>) {
        const auto weak = object->weak_from_this();
        if (const auto owner = weak.lock()) {
            const boost::weak_ptr<T> seen = boost::shared_ptr<T>(owner, object);
            luabind::detail::make_instance(L, LuaRef<T>::Observe(seen, typeid(*object)));
            return;
        }
    }
    luabind::detail::make_instance(L, object);
}

// A bound adopting operation's parameter: see the comment at the top.
template <class T>
class Adopted {
    static_assert(kIsShared<T>, "only shared-owned classes can be adopted");

public:
    enum Kind {
        nil,      // the script passed nil
        foreign,  // not an object of class T
        unowned,  // an object neither the script nor the program owns
        object,   // Get() holds it
    };

    Adopted() = default;
    explicit Adopted(Kind kind) : mKind(kind) {}
    Adopted(T* given, LuaRef<LuaRefRoot<T>>* ref) : mGiven(given), mRef(ref) {
        boost::shared_ptr<LuaRefRoot<T>> owner;
        if (ref && ref->IsOwnedByScript()) {
            owner = ref->Lock();
            mFromScript = true;
        } else
            owner = given->weak_from_this().lock();
        if (!owner) {
            mKind = unowned;
            return;
        }
        mObject = boost::shared_ptr<T>(owner, given);
        mKind = object;
    }

    Kind GetKind() const { return mKind; }
    // Throws, naming the operation, unless the value is nil or an object the
    // script or the program owns.
    void Expect(const std::string& operation) const {
        if (mKind == foreign)
            throw std::invalid_argument(operation + ": the argument is not a " + LuaClassName(typeid(T)) +
                                        ".");
        if (mKind == unowned)
            throw std::runtime_error(operation + ": the " + LuaClassName(typeid(T)) +
                                     " belongs to neither the script nor the program.");
    }
    // The object in a shared pointer; null unless the kind is `object`.
    const boost::shared_ptr<T>& Get() const { return mObject; }
    // True when the script owned the object until now.
    bool IsFromScript() const { return mFromScript; }
    // The object as given, also when unowned (for messages).
    T* GetGiven() const { return mGiven; }
    T* operator->() const { return mObject.get(); }
    explicit operator bool() const { return static_cast<bool>(mObject); }

    // The program keeps the object now: the script's values only see it.
    void Commit() const {
        if (mRef && mObject)
            mRef->ReleaseToProgram();
    }

private:
    Kind mKind = nil;
    T* mGiven = nullptr;
    bool mFromScript = false;
    boost::shared_ptr<T> mObject;
    LuaRef<LuaRefRoot<T>>* mRef = nullptr;  // in the argument's userdata, alive for the call
};

}  // namespace kv::lua

namespace luabind {

// Pointers and references of shared-owned classes: from Lua as luabind does
// it, holding the object for the call; to Lua as observing references.
template <class T>
struct default_converter<T*, std::enable_if_t<kv::lua::kIsShared<T> && !std::is_const_v<T>>>
    : detail::pointer_converter {
    using detail::pointer_converter::apply;
    boost::shared_ptr<const void> keep;

    template <class U>
    int match(lua_State* L, detail::by_pointer<U> tag, int index) {
        const int score = detail::pointer_converter::match(L, tag, index);
        if (score >= 0 && result)
            keep = static_cast<U*>(result)->weak_from_this().lock();
        return score;
    }
    void apply(lua_State* L, T* object) { kv::lua::PushObserved(L, object); }
};

template <class T>
struct default_converter<T const*, std::enable_if_t<kv::lua::kIsShared<T>>>
    : detail::const_pointer_converter {
    using detail::const_pointer_converter::apply;
    boost::shared_ptr<const void> keep;

    template <class U>
    int match(lua_State* L, detail::by_const_pointer<U> tag, int index) {
        const int score = detail::const_pointer_converter::match(L, tag, index);
        if (score >= 0 && result)
            keep = static_cast<const U*>(result)->weak_from_this().lock();
        return score;
    }
    void apply(lua_State* L, T const* object) { kv::lua::PushObserved(L, object); }
};

template <class T>
struct default_converter<T&, std::enable_if_t<kv::lua::kIsShared<T> && !std::is_const_v<T>>>
    : detail::ref_converter {
    using detail::ref_converter::apply;
    boost::shared_ptr<const void> keep;

    template <class U>
    int match(lua_State* L, detail::by_reference<U> tag, int index) {
        const int score = detail::ref_converter::match(L, tag, index);
        if (score >= 0 && result)
            keep = static_cast<U*>(result)->weak_from_this().lock();
        return score;
    }
    void apply(lua_State* L, T& object) { kv::lua::PushObserved(L, &object); }
};

template <class T>
struct default_converter<T const&, std::enable_if_t<kv::lua::kIsShared<T>>> : detail::const_ref_converter {
    using detail::const_ref_converter::apply;
    boost::shared_ptr<const void> keep;

    template <class U>
    int match(lua_State* L, detail::by_const_reference<U> tag, int index) {
        const int score = detail::const_ref_converter::match(L, tag, index);
        if (score >= 0 && result)
            keep = static_cast<const U*>(result)->weak_from_this().lock();
        return score;
    }
    void apply(lua_State* L, T const& object) { kv::lua::PushObserved(L, &object); }
};

// A const pointer variable (luabind::push of a `T* const&`) converts as the
// pointer does.
template <class T>
struct default_converter<T* const, std::enable_if_t<kv::lua::kIsShared<T>>> : default_converter<T*> {};

// The parameter of an adopting operation: nil gives an empty Adopted.
template <class T>
struct default_converter<kv::lua::Adopted<T>> {
    using is_native = boost::mpl::false_;
    using Root = kv::lua::LuaRefRoot<T>;
    kv::lua::Adopted<T> value;

    int consumed_args() const { return 1; }

    // Every value matches, so that the operation can refuse a wrong one with
    // its own message.
    template <class U>
    int match(lua_State* L, U, int index) {
        using Value = kv::lua::Adopted<T>;
        value = Value(lua_isnil(L, index) ? Value::nil : Value::foreign);
        if (lua_isnil(L, index))
            return 0;
        detail::object_rep* instance = detail::get_instance(L, index);
        if (!instance || instance->is_const())
            return 0;
        const std::pair<void*, int> object = instance->get_instance(detail::registered_class<T>::id);
        if (object.second < 0 || !object.first)
            return 0;
        auto* ref = static_cast<kv::lua::LuaRef<Root>*>(
            instance->get_instance(detail::registered_class<kv::lua::LuaRef<Root>>::id).first);
        value = Value(static_cast<T*>(object.first), ref);
        return 0;
    }

    template <class U>
    kv::lua::Adopted<T> apply(lua_State*, U, int) {
        return value;
    }

    template <class U>
    void converter_postcall(lua_State*, U const&, int) {}
};

template <class T>
struct default_converter<kv::lua::Adopted<T> const&> : default_converter<kv::lua::Adopted<T>> {};

}  // namespace luabind
