#include "game/app/CProfile.h"

#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <set>
#include <stdexcept>
#include <string>

#include "game/app/ArchiveChecks.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CProfileManager.h"
#include "game/app/SaveFolder.h"
#include "platform/FileAccess.h"
#include "platform/FindFiles.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CProfile)

namespace tg {

namespace {

void CheckGodIndex(int index) {
    if (index < 0 || index >= CProfile::kGodImageCount)
        throw std::out_of_range("god image index " + std::to_string(index) + " is not 0 to 3");
}

}  // namespace

CProfile::CProfile(const std::string& name) : mName(name) {}

const std::string& CProfile::GetGodImage(int index) const {
    CheckGodIndex(index);
    return mGodImages[static_cast<size_t>(index)];
}

void CProfile::SetGodImage(int index, const std::string& name) {
    CheckGodIndex(index);
    mGodImages[static_cast<size_t>(index)] = name;
}

void CProfile::PrepareSave() {
    if (mSaveSlot != 0 || !mManager) return;
    std::set<int32_t> taken;
    for (int i = 0; i < mManager->EnumProfiles(); ++i) taken.insert(mManager->GetProfile(i)->GetSaveFileNum());
    int32_t slot = 1;
    while (taken.count(slot)) ++slot;
    mSaveSlot = slot;
}

void CProfile::ClearSave() {
    const int32_t slot = mSaveSlot;
    mSaveSlot = 0;
    if (slot <= 0) return;  // no save of this profile's own
    std::string folder = GetSaveDataFolder();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    const std::string stem = "saves\\" + std::to_string(slot);
    for (const platform::FoundFile& found : platform::FindFiles(folder + stem + ".*")) {
        if (found.isFolder) continue;
        std::string path;
        if (CArchiveFile::ResolveName(folder, "saves\\" + found.name, path)) platform::DeleteFile(path);
    }
}

template <class Archive>
void CProfile::save(Archive& ar, const unsigned int) const {
    ar << mName << mSaveSlot << mHints;
    // The god images as the library stores a list of strings.
    archive_checks::SaveCount(ar, mGodImages.size());
    for (const std::string& image : mGodImages) ar << image;
}

template <class Archive>
void CProfile::load(Archive& ar, const unsigned int) {
    std::string name;
    ar >> name;
    int32_t slot = 0;
    ar >> slot;
    if (slot < 0) throw CDamagedArchive("a profile's save slot is negative");
    bool hints = false;
    ar >> hints;
    const size_t count = archive_checks::LoadCount(ar, sizeof(std::size_t), "god image");
    if (count != mGodImages.size()) throw CDamagedArchive("a profile does not hold four god images");
    std::array<std::string, kGodImageCount> images;
    for (std::string& image : images) ar >> image;
    mName.swap(name);
    mSaveSlot = slot;
    mHints = hints;
    mGodImages.swap(images);
}

template void CProfile::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CProfile::load(kv::data::CCheckedIArchive&, const unsigned int);

}  // namespace tg
