#pragma once
#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>

#include <string>
#include <vector>

#include "game/app/CProfile.h"

namespace tg {

// The players' profiles in creation order, and the current one. Profiles are
// shared: a script holding one after it was deleted (or after a load
// replaced the list) keeps a live object, which no longer belongs to the
// manager and so can neither take a slot nor delete a file.
//
// Archive: the list (count, then each profile's fields), then the current
// profile's place in the list (-1: none), which after loading makes it the
// loaded list element or null. A load checks what it reads and changes nothing unless
// the whole manager was read.
class CProfileManager {
public:
    CProfileManager() = default;
    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Appends a profile (a name already present is added again).
    void CreateProfile(const std::string& name);
    // The first profile of that name: no longer current, its save files
    // deleted, removed from the list. Nothing when there is none.
    void DeleteProfile(const std::string& name);
    int EnumProfiles() const { return static_cast<int>(mProfiles.size()); }
    // Null for an index outside the list.
    CProfilePtr GetProfile(int index) const;
    // The first profile with exactly that name, or null.
    CProfilePtr GetProfile(const std::string& name) const;
    // An index outside the list or an unknown name changes nothing.
    void SetCurrentProfile(int index);
    void SetCurrentProfile(const std::string& name);
    CProfilePtr GetCurrentProfile() const { return mCurrent; }

    // Forgets every profile without touching files.
    void Clear();

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    void Release(const CProfilePtr& profile);

    std::vector<CProfilePtr> mProfiles;
    CProfilePtr mCurrent;
};

// The process-wide profile manager: created on first use, destroyed at exit;
// a use after that throws std::logic_error "Dead Reference Detected".
CProfileManager& profile_manager();

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CProfileManager, "tg::CProfileManager")
