#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ResourceManifest.h"

namespace Sexy {

class Image;
class Font;

// Sound and music loading, supplied by the sound layer. Without one, sound
// entries load with id -1 (they play nothing) and music entries are accepted.
class ResourceAudio {
public:
    virtual ~ResourceAudio() = default;
    // A sound id >= 0, or -1 with the reason in error.
    virtual int LoadSound(const std::string& path, double volume, std::string& error) = 0;
    virtual void ReleaseSound(int id) = 0;
    virtual bool LoadMusic(int id, const std::string& path, std::string& error) = 0;
};

// Images, fonts and sounds named by id in one or more manifests
// ("properties\resources.xml"), loaded and freed by group.
//
// Threads: the loading thread loads while the main thread looks ids up, and
// scripts may load a group meanwhile. A short lock guards the lookup tables,
// the group states and the error; a second lock serialises loads, so that
// decoding never holds up a lookup. A resource enters the tables only once it
// is fully decoded. The manifest changes only under both locks.
class ResourceManager {
public:
    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The audio must outlive the sounds loaded through it; the destructor does
    // not call it (the sound layer frees its own sounds when it closes).
    void SetAudio(ResourceAudio* audio);

    // Adds the groups of one manifest. A file with any fault adds nothing and
    // sets the error "<file>:<line>: <what>".
    bool ParseResourcesFile(const std::string& file);

    // Loads the group's missing entries in manifest order, stopping at the
    // first failure. True when the whole group is loaded.
    virtual bool LoadResources(const std::string& group);
    // The number of manifest entries of the group, loaded or not.
    int GetNumResources(const std::string& group);

    // Incremental loading: each LoadNextResource call takes the group's next
    // entry, loading it when it is missing, and returns true; false once the
    // group is done or has failed.
    void StartLoadResources(const std::string& group);
    bool LoadNextResource();
    // Whether the group of the last StartLoadResources failed (undefined, or
    // an entry that would not load). Only that group counts: a failed
    // LoadResources or ParseResourcesFile of a script does not set it.
    // Cleared by the next StartLoadResources.
    bool HadIncrementalError() const;

    // The error stays set until ClearError, so a failure on the loading
    // thread cannot be hidden by a later success elsewhere. It is any
    // operation's: a loader checking the group it loaded asks
    // HadIncrementalError instead.
    bool HadError() const;
    std::string GetErrorText() const;
    void ClearError();

    // Frees the group's images, fonts and sounds; "" frees every group.
    void DeleteResources(const std::string& group);
    bool IsGroupLoaded(const std::string& group) const;

    // Exact ids, case included. Unknown ids give null or -1, quietly.
    Image* GetImage(const std::string& id);
    Font* GetFont(const std::string& id);
    int GetSound(const std::string& id);

private:
    struct Slot {  // what one manifest entry holds once loaded
        bool mLoaded = false;
        std::unique_ptr<Image> mImage;
        std::unique_ptr<Font> mFont;
        int mSound = -1;
    };
    struct Group {
        std::vector<const platform::ResourceEntry*> mEntries;
        bool mLoaded = false;  // every entry present
    };

    // Both run with mLoadMutex held.
    bool LoadEntry(const std::string& group, const platform::ResourceEntry& entry);
    void UpdateGroupState(const std::string& group);
    void SetError(const std::string& text);
    void FreeGroup(const std::string& group, std::vector<Slot>& freed);

    mutable std::mutex mTableMutex;  // short: tables, slots, group flags, error
    std::mutex mLoadMutex;           // serialises loads, frees and parses

    ResourceAudio* mAudio = nullptr;
    std::vector<std::unique_ptr<platform::ResourceManifest>> mManifests;
    std::map<std::string, Group> mGroups;
    std::unordered_map<const platform::ResourceEntry*, Slot> mSlots;
    std::unordered_map<std::string, Image*> mImages;
    std::unordered_map<std::string, Font*> mFonts;
    std::unordered_map<std::string, int> mSounds;
    // Every id of every parsed manifest, with where it was defined.
    std::unordered_map<std::string, std::string> mIds;

    bool mHadError = false;
    std::string mErrorText;

    // Incremental loading, under mLoadMutex; mIncFailed under mTableMutex.
    std::string mIncGroup;
    size_t mIncIndex = 0;
    bool mIncActive = false;
    bool mIncFailed = false;
};

}  // namespace Sexy
