#pragma once
#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace tg {

class CProfileManager;

// One player's named profile: the save slot of the game in progress, the
// hints switch and four god image names the scripts choose.
//
// Slot 0 means "no save" and owns no file: a profile gets a slot of its own
// (PrepareSave) before its game is first written, and ClearSave of a profile
// with slot 0 deletes nothing, so deleting one profile never removes a game
// another profile wrote. A profile outside a manager (never added, deleted,
// or replaced by loading) takes no slot, so it cannot claim one that a
// profile of the manager gets later.
class CProfile {
public:
    static constexpr int kGodImageCount = 4;

    explicit CProfile(const std::string& name);

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

    bool IsSaved() const { return mSaveSlot != 0; }
    int32_t GetSaveFileNum() const { return mSaveSlot; }
    // Gives the profile the smallest slot >= 1 no profile of its manager
    // holds; nothing when it has one already or belongs to no manager.
    void PrepareSave();
    // Deletes the files of the profile's slot in the saves folder (the game
    // save named by the number and its companions, "<n>.*") and sets the
    // slot to 0. Deletion failures are ignored.
    void ClearSave();

    bool IsHintsEnabled() const { return mHints; }
    void EnableHints(bool enabled) { mHints = enabled; }

    // index 0 to 3; any other throws std::out_of_range.
    const std::string& GetGodImage(int index) const;
    void SetGodImage(int index, const std::string& name);

    // The manager whose list holds the profile, or null.
    CProfileManager* GetManager() const { return mManager; }

private:
    friend class CProfileManager;
    friend class boost::serialization::access;

    // For loading: the archive library makes profiles it meets through a
    // pointer before their fields are read.
    CProfile() = default;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::string mName;
    int32_t mSaveSlot = 0;
    bool mHints = true;
    std::array<std::string, kGodImageCount> mGodImages;
    CProfileManager* mManager = nullptr;  // not archived
};

using CProfilePtr = boost::shared_ptr<CProfile>;

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CProfile, "tg::CProfile")
