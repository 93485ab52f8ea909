#include "platform/ResourceManifest.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/XmlFile.h"

namespace platform {

namespace {

// Element and attribute names of the manifest format.
const char* const kRoot = "resources";
const char* const kGroup = "group";
const char* const kImage = "image";
const char* const kFont = "font";
const char* const kSound = "sound";
const char* const kMusic = "music";

const char* const kId = "id";
const char* const kPath = "path";
const char* const kCols = "cols";
const char* const kAnim = "anim";
const char* const kDelay = "delay";
const char* const kDelays = "delays";
const char* const kFrames = "frames";
const char* const kSize = "size";
const char* const kVolume = "volume";

const char* const kAnimNone = "none";
const char* const kAnimOnce = "once";
const char* const kAnimLoop = "loop";

const int kMinFontSize = 4;
const int kMaxFontSize = 200;
const int kMaxCols = 4096;
const int kMaxDelay = 3600 * 1000;

struct Failure {
    int line;
    std::string what;
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Whole-string decimal integer within [lo, hi].
bool ParseInt(const std::string& text, int lo, int hi, int& out) {
    if (text.empty())
        return false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+')
        i = 1;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseDouble(const std::string& text, double& out) {
    if (text.empty() || text[0] == ' ' || text[0] == '\t')
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// "a,b,c" of integers within [lo, hi]; blanks around the commas are allowed.
bool ParseIntList(const std::string& text, int lo, int hi, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
        item = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
        int v = 0;
        if (!ParseInt(item, lo, hi, v))
            return false;
        out.push_back(v);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// Reads the attributes of one element, rejecting any that is not allowed.
class Attributes {
public:
    Attributes(const TiXmlElement& element, std::initializer_list<const char*> allowed) : mElement(element) {
        for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
            bool ok = false;
            for (const char* name : allowed)
                ok = ok || a->NameTStr() == name;
            if (!ok)
                throw Failure{Row(a), "unknown attribute " + Quote(a->NameTStr()) + " on <" +
                                          element.ValueTStr() + ">"};
        }
    }

    const TiXmlAttribute* Find(const char* name) const {
        for (const TiXmlAttribute* a = mElement.FirstAttribute(); a; a = a->Next())
            if (a->NameTStr() == name)
                return a;
        return nullptr;
    }
    bool Has(const char* name) const { return Find(name) != nullptr; }

    std::string Required(const char* name) const {
        const TiXmlAttribute* a = Find(name);
        if (!a)
            throw Failure{mElement.Row(), "<" + mElement.ValueTStr() + "> without attribute " + Quote(name)};
        if (a->ValueStr().empty())
            throw Failure{Row(a), "empty attribute " + Quote(name)};
        return a->ValueStr();
    }

    int Int(const char* name, int lo, int hi, int fallback) const {
        const TiXmlAttribute* a = Find(name);
        if (!a)
            return fallback;
        int v = 0;
        if (!ParseInt(a->ValueStr(), lo, hi, v))
            throw Failure{Row(a), "bad number " + Quote(a->ValueStr()) + " for " + Quote(name) +
                                      " (expected " + std::to_string(lo) + " to " + std::to_string(hi) + ")"};
        return v;
    }

    double Real(const char* name, double lo, double hi, double fallback) const {
        const TiXmlAttribute* a = Find(name);
        if (!a)
            return fallback;
        double v = 0;
        if (!ParseDouble(a->ValueStr(), v) || v < lo || v > hi)
            throw Failure{Row(a), "bad number " + Quote(a->ValueStr()) + " for " + Quote(name)};
        return v;
    }

    std::vector<int> List(const char* name, int lo, int hi) const {
        std::vector<int> out;
        const TiXmlAttribute* a = Find(name);
        if (a && !ParseIntList(a->ValueStr(), lo, hi, out))
            throw Failure{Row(a), "bad number list " + Quote(a->ValueStr()) + " for " + Quote(name)};
        return out;
    }

    int Row(const TiXmlAttribute* a) const {
        // TinyXML stamps attributes with their position; fall back to the element.
        return a && a->Row() > 0 ? a->Row() : mElement.Row();
    }

private:
    const TiXmlElement& mElement;
};

void ReadImage(const TiXmlElement& el, ResourceEntry& e) {
    Attributes at(el, {kId, kPath, kCols, kAnim, kDelay, kDelays, kFrames});
    e.mKind = ResourceEntry::Image;
    e.mId = at.Required(kId);
    e.mPath = at.Required(kPath);
    e.mCols = at.Int(kCols, 1, kMaxCols, 1);
    e.mDelay = at.Int(kDelay, 1, kMaxDelay, 100);
    if (const TiXmlAttribute* a = at.Find(kAnim)) {
        const std::string& kind = a->ValueStr();
        if (kind == kAnimNone)
            e.mAnimType = 0;
        else if (kind == kAnimOnce)
            e.mAnimType = 1;
        else if (kind == kAnimLoop)
            e.mAnimType = 2;
        else
            throw Failure{at.Row(a), "unknown animation kind " + Quote(kind) + " (none, once or loop)"};
    }
    e.mFrames = at.List(kFrames, 0, e.mCols - 1);
    if (at.Has(kFrames) && e.mFrames.empty())
        throw Failure{at.Row(at.Find(kFrames)), "empty frame map"};
    e.mDelays = at.List(kDelays, 0, kMaxDelay);
    if (at.Has(kDelays)) {
        size_t frames = e.mFrames.empty() ? static_cast<size_t>(e.mCols) : e.mFrames.size();
        if (e.mDelays.size() != frames)
            throw Failure{at.Row(at.Find(kDelays)), std::to_string(e.mDelays.size()) + " delays for " +
                                                        std::to_string(frames) + " frames"};
        long total = 0;
        for (int d : e.mDelays)
            total += d;
        // A zero total would leave no frame to show and no time to count.
        if (total <= 0)
            throw Failure{at.Row(at.Find(kDelays)), "delays that add up to 0"};
    }
}

void ReadFont(const TiXmlElement& el, ResourceEntry& e) {
    Attributes at(el, {kId, kPath, kSize});
    e.mKind = ResourceEntry::Font;
    e.mId = at.Required(kId);
    e.mPath = at.Required(kPath);
    at.Required(kSize);
    e.mSize = at.Int(kSize, kMinFontSize, kMaxFontSize, 0);
}

void ReadSound(const TiXmlElement& el, ResourceEntry& e) {
    Attributes at(el, {kId, kPath, kVolume});
    e.mKind = ResourceEntry::Sound;
    e.mId = at.Required(kId);
    e.mPath = at.Required(kPath);
    e.mVolume = at.Real(kVolume, 0.0, 1.0, 1.0);
}

void ReadMusic(const TiXmlElement& el, ResourceEntry& e) {
    Attributes at(el, {kId, kPath});
    e.mKind = ResourceEntry::Music;
    e.mId = at.Required(kId);
    e.mPath = at.Required(kPath);
    e.mMusicId = at.Int(kId, 0, 1 << 30, 0);
}

// Comments and declarations may appear anywhere; text may not.
bool Skippable(const TiXmlNode& node) {
    switch (node.Type()) {
        case TiXmlNode::TINYXML_COMMENT:
        case TiXmlNode::TINYXML_DECLARATION: return true;
        default: return false;
    }
}

const TiXmlElement& ExpectElement(const TiXmlNode& node) {
    const TiXmlElement* el = node.ToElement();
    if (!el)
        throw Failure{node.Row(), "unexpected text " + Quote(node.ValueStr())};
    return *el;
}

}  // namespace

const char* ResourceEntry::KindName(Kind kind) {
    switch (kind) {
        case Image: return "image";
        case Font: return "font";
        case Sound: return "sound";
        case Music: return "music";
    }
    return "resource";
}

bool ResourceManifest::Parse(const std::string& file,
                             const std::unordered_map<std::string, std::string>& knownIds,
                             std::string& error) {
    mFile = file;
    mGroups.clear();
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, file)) {
        const std::string desc = doc.Error() ? doc.ErrorDesc() : "cannot read the file";
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
            error = file + ": " + desc;
        else
            error = file + ":" + std::to_string(std::max(1, doc.ErrorRow())) + ": " + desc;
        return false;
    }
    try {
        const TiXmlElement* root = nullptr;
        for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling()) {
            if (Skippable(*n))
                continue;
            const TiXmlElement& el = ExpectElement(*n);
            if (root)
                throw Failure{el.Row(), "a second root element <" + el.ValueStr() + ">"};
            if (el.ValueStr() != kRoot)
                throw Failure{el.Row(), "unknown element <" + el.ValueStr() + "> (expected <" + kRoot + ">)"};
            root = &el;
        }
        if (!root)
            throw Failure{1, std::string("no <") + kRoot + "> element"};
        Attributes rootAttributes(*root, {});  // <resources> takes none

        std::unordered_map<std::string, std::string> seen;
        for (const TiXmlNode* gn = root->FirstChild(); gn; gn = gn->NextSibling()) {
            if (Skippable(*gn))
                continue;
            const TiXmlElement& gel = ExpectElement(*gn);
            if (gel.ValueStr() != kGroup)
                throw Failure{gel.Row(), "unknown element <" + gel.ValueStr() + "> in <" + kRoot + ">"};
            std::string groupId = Attributes(gel, {kId}).Required(kId);
            ResourceGroupDef* group = nullptr;
            for (ResourceGroupDef& g : mGroups)
                if (g.mId == groupId)
                    group = &g;
            if (!group) {
                mGroups.push_back(ResourceGroupDef{groupId, {}});
                group = &mGroups.back();
            }
            for (const TiXmlNode* en = gel.FirstChild(); en; en = en->NextSibling()) {
                if (Skippable(*en))
                    continue;
                const TiXmlElement& eel = ExpectElement(*en);
                ResourceEntry entry;
                const std::string& name = eel.ValueStr();
                if (name == kImage)
                    ReadImage(eel, entry);
                else if (name == kFont)
                    ReadFont(eel, entry);
                else if (name == kSound)
                    ReadSound(eel, entry);
                else if (name == kMusic)
                    ReadMusic(eel, entry);
                else
                    throw Failure{eel.Row(), "unknown element <" + name + "> in <" + kGroup + ">"};
                if (eel.FirstChild())
                    throw Failure{eel.Row(), "<" + name + "> with content"};
                entry.mManifest = file;
                entry.mLine = eel.Row();
                auto known = knownIds.find(entry.mId);
                auto here = seen.find(entry.mId);
                if (known != knownIds.end() || here != seen.end())
                    throw Failure{entry.mLine, "repeated id " + Quote(entry.mId) + " (first at " +
                                                   (known != knownIds.end() ? known->second : here->second) +
                                                   ")"};
                seen.emplace(entry.mId, file + ":" + std::to_string(entry.mLine));
                group->mEntries.push_back(std::move(entry));
            }
        }
    } catch (const Failure& f) {
        mGroups.clear();
        error = file + ":" + std::to_string(f.line) + ": " + f.what;
        return false;
    }
    return true;
}

}  // namespace platform
