#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// One entry of a resource manifest.
struct ResourceEntry {
    enum Kind { Image, Font, Sound, Music };

    Kind mKind = Image;
    std::string mId;
    std::string mPath;      // as written, resolved when it is opened
    std::string mManifest;  // the file it came from
    int mLine = 0;

    // image
    int mCols = 1;
    int mAnimType = 0;  // Sexy::AnimInfo::AnimType_*
    int mDelay = 100;   // ms
    std::vector<int> mDelays;
    std::vector<int> mFrames;
    // font
    int mSize = 0;  // pixels
    // sound
    double mVolume = 1.0;
    // music
    int mMusicId = 0;

    static const char* KindName(Kind kind);
};

struct ResourceGroupDef {
    std::string mId;
    std::vector<ResourceEntry> mEntries;
};

// The strict reader of the manifest format (see ResourceManifest.md). Any
// unknown element or attribute, bad number, animation kind or frame table,
// or repeated id makes the whole file fail with "<file>:<line>: <what>".
class ResourceManifest {
public:
    // knownIds maps the ids of manifests read before to where they were
    // defined ("<file>:<line>"), so that an id never repeats across files.
    bool Parse(const std::string& file, const std::unordered_map<std::string, std::string>& knownIds,
               std::string& error);

    const std::string& GetFile() const { return mFile; }
    // Groups in file order; a group named twice in one file is merged.
    const std::vector<ResourceGroupDef>& GetGroups() const { return mGroups; }

private:
    std::string mFile;
    std::vector<ResourceGroupDef> mGroups;
};

}  // namespace platform
