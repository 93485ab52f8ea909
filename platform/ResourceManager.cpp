#include "platform/ResourceManager.h"

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/PathResolver.h"
#include "platform/TrueTypeFont.h"

namespace Sexy {

using platform::ResourceEntry;

namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Decoders name the file themselves ("<path>: reason"); the error text names
// it already, so only the reason is kept.
std::string Reason(const ResourceEntry& entry, const std::string& reason) {
    for (const std::string& prefix : {entry.mPath, platform::ResolvePath(entry.mPath)}) {
        if (!prefix.empty() && reason.compare(0, prefix.size() + 2, prefix + ": ") == 0)
            return reason.substr(prefix.size() + 2);
    }
    return reason.empty() ? "unknown error" : reason;
}

}  // namespace

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager() {
    // Images and fonts go with the manager; sounds belong to the sound layer,
    // which may already be gone, so it is not called here.
    mImages.clear();
    mFonts.clear();
    mSlots.clear();
}

void ResourceManager::SetAudio(ResourceAudio* audio) {
    std::lock_guard<std::mutex> load(mLoadMutex);
    mAudio = audio;
}

void ResourceManager::SetError(const std::string& text) {
    std::lock_guard<std::mutex> lock(mTableMutex);
    mHadError = true;
    mErrorText = text;
}

bool ResourceManager::HadError() const {
    std::lock_guard<std::mutex> lock(mTableMutex);
    return mHadError;
}

std::string ResourceManager::GetErrorText() const {
    std::lock_guard<std::mutex> lock(mTableMutex);
    return mErrorText;
}

bool ResourceManager::HadIncrementalError() const {
    std::lock_guard<std::mutex> lock(mTableMutex);
    return mIncFailed;
}

void ResourceManager::ClearError() {
    std::lock_guard<std::mutex> lock(mTableMutex);
    mHadError = false;
    mErrorText.clear();
}

bool ResourceManager::ParseResourcesFile(const std::string& file) {
    std::lock_guard<std::mutex> load(mLoadMutex);
    auto manifest = std::make_unique<platform::ResourceManifest>();
    std::string error;
    if (!manifest->Parse(file, mIds, error)) {
        SetError(error);
        return false;
    }
    std::lock_guard<std::mutex> lock(mTableMutex);
    for (const platform::ResourceGroupDef& def : manifest->GetGroups()) {
        Group& group = mGroups[def.mId];
        for (const ResourceEntry& entry : def.mEntries) {
            group.mEntries.push_back(&entry);
            mSlots.emplace(&entry, Slot());
            mIds.emplace(entry.mId, entry.mManifest + ":" + std::to_string(entry.mLine));
        }
        // A group that gained entries is no longer complete.
        if (!def.mEntries.empty())
            group.mLoaded = false;
    }
    mManifests.push_back(std::move(manifest));
    return true;
}

int ResourceManager::GetNumResources(const std::string& group) {
    std::lock_guard<std::mutex> lock(mTableMutex);
    auto it = mGroups.find(group);
    return it == mGroups.end() ? 0 : static_cast<int>(it->second.mEntries.size());
}

bool ResourceManager::IsGroupLoaded(const std::string& group) const {
    std::lock_guard<std::mutex> lock(mTableMutex);
    auto it = mGroups.find(group);
    return it != mGroups.end() && it->second.mLoaded;
}

bool ResourceManager::LoadEntry(const std::string& group, const ResourceEntry& entry) {
    // Decoding happens outside the table lock, so lookups never wait for it.
    Slot slot;
    std::string reason;
    bool ok = true;
    switch (entry.mKind) {
        case ResourceEntry::Image: {
            auto image = std::make_unique<MemoryImage>();
            ok = platform::LoadImageFile(entry.mPath, *image, reason);
            if (ok && image->GetWidth() < entry.mCols) {
                ok = false;
                reason = "the image is " + std::to_string(image->GetWidth()) +
                         " pixels wide, too narrow for " + std::to_string(entry.mCols) + " columns";
            }
            if (ok) {
                image->mNumCols = entry.mCols;
                if (entry.mAnimType != AnimInfo::AnimType_None) {
                    auto anim = std::make_unique<AnimInfo>();
                    anim->mAnimType = entry.mAnimType;
                    anim->mFrameDelay = entry.mDelay;
                    anim->mNumCels = entry.mCols;
                    anim->mPerFrameDelay = entry.mDelays;
                    anim->mFrameMap = entry.mFrames;
                    anim->Compute(entry.mCols);
                    image->SetAnimInfo(std::move(anim));
                }
                slot.mImage = std::move(image);
            }
            break;
        }
        case ResourceEntry::Font: {
            std::unique_ptr<TrueTypeFont> font = TrueTypeFont::Open(entry.mPath, entry.mSize, reason);
            ok = font != nullptr;
            slot.mFont = std::move(font);
            break;
        }
        case ResourceEntry::Sound:
            if (mAudio) {
                slot.mSound = mAudio->LoadSound(entry.mPath, entry.mVolume, reason);
                ok = slot.mSound >= 0;
            }
            break;
        case ResourceEntry::Music:
            if (mAudio)
                ok = mAudio->LoadMusic(entry.mMusicId, entry.mPath, reason);
            break;
    }
    if (!ok) {
        SetError(entry.mManifest + ": group " + Quote(group) + ": cannot load " +
                 ResourceEntry::KindName(entry.mKind) + " " + Quote(entry.mId) + " from " +
                 Quote(entry.mPath) + ": " + Reason(entry, reason));
        return false;
    }
    slot.mLoaded = true;
    std::lock_guard<std::mutex> lock(mTableMutex);
    switch (entry.mKind) {
        case ResourceEntry::Image: mImages[entry.mId] = slot.mImage.get(); break;
        case ResourceEntry::Font: mFonts[entry.mId] = slot.mFont.get(); break;
        case ResourceEntry::Sound: mSounds[entry.mId] = slot.mSound; break;
        case ResourceEntry::Music: break;
    }
    mSlots[&entry] = std::move(slot);
    return true;
}

void ResourceManager::UpdateGroupState(const std::string& group) {
    std::lock_guard<std::mutex> lock(mTableMutex);
    auto it = mGroups.find(group);
    if (it == mGroups.end())
        return;
    bool all = true;
    for (const ResourceEntry* entry : it->second.mEntries)
        all = all && mSlots[entry].mLoaded;
    it->second.mLoaded = all;
}

bool ResourceManager::LoadResources(const std::string& group) {
    std::lock_guard<std::mutex> load(mLoadMutex);
    std::vector<const ResourceEntry*> entries;
    {
        std::lock_guard<std::mutex> lock(mTableMutex);
        auto it = mGroups.find(group);
        if (it == mGroups.end()) {
            mHadError = true;
            mErrorText = "resource group " + Quote(group) + " is not defined";
            return false;
        }
        if (it->second.mLoaded)
            return true;
        // Only parsing changes the manifest, and it waits for mLoadMutex.
        entries = it->second.mEntries;
    }
    for (const ResourceEntry* entry : entries) {
        bool loaded;
        {
            std::lock_guard<std::mutex> lock(mTableMutex);
            loaded = mSlots[entry].mLoaded;
        }
        if (!loaded && !LoadEntry(group, *entry))
            return false;
    }
    UpdateGroupState(group);
    return true;
}

void ResourceManager::StartLoadResources(const std::string& group) {
    std::lock_guard<std::mutex> load(mLoadMutex);
    mIncGroup = group;
    mIncIndex = 0;
    mIncActive = true;
    std::lock_guard<std::mutex> lock(mTableMutex);
    mIncFailed = false;
    if (mGroups.find(group) == mGroups.end()) {
        mIncActive = false;
        mIncFailed = true;
        mHadError = true;
        mErrorText = "resource group " + Quote(group) + " is not defined";
    }
}

bool ResourceManager::LoadNextResource() {
    std::lock_guard<std::mutex> load(mLoadMutex);
    if (!mIncActive)
        return false;
    const ResourceEntry* entry = nullptr;
    bool loaded = false, last = false;
    {
        std::lock_guard<std::mutex> lock(mTableMutex);
        auto it = mGroups.find(mIncGroup);
        if (it == mGroups.end() || mIncIndex >= it->second.mEntries.size()) {
            mIncActive = false;
            return false;
        }
        entry = it->second.mEntries[mIncIndex++];
        last = mIncIndex == it->second.mEntries.size();
        loaded = mSlots[entry].mLoaded;
    }
    if (!loaded && !LoadEntry(mIncGroup, *entry)) {
        mIncActive = false;
        std::lock_guard<std::mutex> lock(mTableMutex);
        mIncFailed = true;
        return false;
    }
    // The group counts as loaded as soon as its last entry is in.
    if (last)
        UpdateGroupState(mIncGroup);
    return true;
}

void ResourceManager::FreeGroup(const std::string& group, std::vector<Slot>& freed) {
    auto it = mGroups.find(group);
    if (it == mGroups.end())
        return;
    for (const ResourceEntry* entry : it->second.mEntries) {
        Slot& slot = mSlots[entry];
        if (!slot.mLoaded)
            continue;
        switch (entry->mKind) {
            case ResourceEntry::Image: mImages.erase(entry->mId); break;
            case ResourceEntry::Font: mFonts.erase(entry->mId); break;
            case ResourceEntry::Sound: mSounds.erase(entry->mId); break;
            case ResourceEntry::Music: break;
        }
        freed.push_back(std::move(slot));
        slot = Slot();
    }
    it->second.mLoaded = false;
}

void ResourceManager::DeleteResources(const std::string& group) {
    std::lock_guard<std::mutex> load(mLoadMutex);
    std::vector<Slot> freed;
    {
        std::lock_guard<std::mutex> lock(mTableMutex);
        if (group.empty()) {
            for (auto& g : mGroups)
                FreeGroup(g.first, freed);
        } else {
            FreeGroup(group, freed);
        }
    }
    // Destroyed outside the table lock: closing a face takes the font lock.
    for (Slot& slot : freed)
        if (slot.mSound >= 0 && mAudio)
            mAudio->ReleaseSound(slot.mSound);
    freed.clear();
}

Image* ResourceManager::GetImage(const std::string& id) {
    std::lock_guard<std::mutex> lock(mTableMutex);
    auto it = mImages.find(id);
    return it == mImages.end() ? nullptr : it->second;
}

Font* ResourceManager::GetFont(const std::string& id) {
    std::lock_guard<std::mutex> lock(mTableMutex);
    auto it = mFonts.find(id);
    return it == mFonts.end() ? nullptr : it->second;
}

int ResourceManager::GetSound(const std::string& id) {
    std::lock_guard<std::mutex> lock(mTableMutex);
    auto it = mSounds.find(id);
    return it == mSounds.end() ? -1 : it->second;
}

}  // namespace Sexy
