#include "game/app/CProfileManager.h"

#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "framework/data/Singleton.h"
#include "game/app/ArchiveChecks.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CProfileManager)

namespace tg {

namespace {

// The list as the archive library stores one of objects; a class of its own
// so that loading can check the count first.
struct ProfileList {
    std::vector<CProfilePtr>* profiles;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const {
        archive_checks::SaveCount(ar, profiles->size());
        for (const CProfilePtr& p : *profiles) ar << static_cast<const CProfile&>(*p);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int) {
        // A profile takes at least its name's length, slot, flag and count.
        const size_t count = archive_checks::LoadCount(ar, 8 + 4 + 1 + 8, "profile");
        for (size_t i = 0; i < count; ++i) {
            CProfilePtr profile(new CProfile(std::string()));
            ar >> *profile;
            profiles->push_back(profile);
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

}  // namespace

CProfileManager::~CProfileManager() {
    for (const CProfilePtr& p : mProfiles) p->mManager = nullptr;
}

void CProfileManager::Release(const CProfilePtr& profile) { profile->mManager = nullptr; }

void CProfileManager::Clear() {
    for (const CProfilePtr& p : mProfiles) Release(p);
    mProfiles.clear();
    mCurrent.reset();
}

void CProfileManager::CreateProfile(const std::string& name) {
    CProfilePtr profile(new CProfile(name));
    profile->mManager = this;
    mProfiles.push_back(profile);
}

void CProfileManager::DeleteProfile(const std::string& name) {
    const auto at = std::find_if(mProfiles.begin(), mProfiles.end(),
                                 [&name](const CProfilePtr& p) { return p->GetName() == name; });
    if (at == mProfiles.end()) return;
    const CProfilePtr profile = *at;
    if (mCurrent == profile) mCurrent.reset();
    profile->ClearSave();
    Release(profile);
    mProfiles.erase(at);
}

CProfilePtr CProfileManager::GetProfile(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= mProfiles.size()) return CProfilePtr();
    return mProfiles[static_cast<size_t>(index)];
}

CProfilePtr CProfileManager::GetProfile(const std::string& name) const {
    for (const CProfilePtr& p : mProfiles)
        if (p->GetName() == name) return p;
    return CProfilePtr();
}

void CProfileManager::SetCurrentProfile(int index) {
    if (CProfilePtr p = GetProfile(index)) mCurrent = p;
}

void CProfileManager::SetCurrentProfile(const std::string& name) {
    if (CProfilePtr p = GetProfile(name)) mCurrent = p;
}

template <class Archive>
void CProfileManager::save(Archive& ar, const unsigned int) const {
    const ProfileList list{const_cast<std::vector<CProfilePtr>*>(&mProfiles)};
    ar << list;
    // The current profile by its place in the list (-1: none) rather than as
    // a pointer the archive library tracks: that library reads a pointer's
    // class number from the file and indexes its tables with it unchecked,
    // so a damaged file would write out of bounds.
    int32_t current = -1;
    for (size_t i = 0; i < mProfiles.size(); ++i)
        if (mProfiles[i] == mCurrent) current = static_cast<int32_t>(i);
    ar << current;
}

template <class Archive>
void CProfileManager::load(Archive& ar, const unsigned int) {
    std::vector<CProfilePtr> profiles;
    ProfileList list{&profiles};
    ar >> list;
    int32_t current = -1;
    ar >> current;
    if (current < -1 || current >= static_cast<int64_t>(profiles.size()))
        throw CDamagedArchive("the current profile is not one of the profiles");
    // Two profiles sharing a slot would delete each other's game.
    std::set<int32_t> slots;
    for (const CProfilePtr& p : profiles)
        if (p->GetSaveFileNum() != 0 && !slots.insert(p->GetSaveFileNum()).second)
            throw CDamagedArchive("two profiles share a save slot");

    Clear();
    mProfiles.swap(profiles);
    for (const CProfilePtr& p : mProfiles) p->mManager = this;
    if (current >= 0) mCurrent = mProfiles[static_cast<size_t>(current)];
}

template void CProfileManager::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CProfileManager::load(kv::data::CCheckedIArchive&, const unsigned int);

CProfileManager& profile_manager() { return kv::Singleton<CProfileManager>::Instance(); }

}  // namespace tg
