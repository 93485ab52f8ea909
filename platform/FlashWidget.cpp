#include "platform/FlashWidget.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/FileAccess.h"
#include "platform/Graphics.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/PathResolver.h"
#include "platform/XmlFile.h"

namespace Sexy {

namespace {

// Element and attribute names of the ".movie" description.
const char* const kMovie = "movie";
const char* const kFrame = "frame";
const char* const kVar = "var";
const char* const kWidth = "width";
const char* const kHeight = "height";
const char* const kFrameDelay = "frame_delay";
const char* const kLoop = "loop";
const char* const kImage = "image";
const char* const kName = "name";
const char* const kValue = "value";
const char* const kExtension = ".movie";

constexpr int kTickMs = 10;
constexpr int kMaxSide = 16384;
constexpr int kMaxDelay = 3600 * 1000;

struct Broken {
    int line;
    std::string what;
};

// Whole-string decimal integer within [lo, hi].
bool ParseInt(const char* text, int lo, int hi, int& out) {
    if (!text || !*text)
        return false;
    for (const char* p = (*text == '-' || *text == '+') ? text + 1 : text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno == ERANGE || *end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

void CheckAttributes(const TiXmlElement& el, std::initializer_list<const char*> allowed) {
    for (const TiXmlAttribute* a = el.FirstAttribute(); a; a = a->Next()) {
        bool ok = false;
        for (const char* name : allowed)
            ok = ok || a->NameTStr() == name;
        if (!ok)
            throw Broken{el.Row(), "unknown attribute \"" + a->NameTStr() + "\" on <" + el.ValueTStr() + ">"};
    }
}

int IntAttribute(const TiXmlElement& el, const char* name, int lo, int hi, const int* fallback) {
    const char* text = el.Attribute(name);
    if (!text) {
        if (fallback)
            return *fallback;
        throw Broken{el.Row(), "<" + el.ValueTStr() + "> without attribute \"" + name + "\""};
    }
    int v = 0;
    if (!ParseInt(text, lo, hi, v))
        throw Broken{el.Row(), "bad number \"" + std::string(text) + "\" for \"" + name + "\""};
    return v;
}

const char* TextAttribute(const TiXmlElement& el, const char* name) {
    const char* text = el.Attribute(name);
    if (!text)
        throw Broken{el.Row(), "<" + el.ValueTStr() + "> without attribute \"" + name + "\""};
    return text;
}

// Frames decoded once for the whole program, checked against the file's time
// so that an edited picture is read again.
class FrameCache {
public:
    std::shared_ptr<Image> Get(const std::string& path, std::string& error) {
        const std::string key = platform::ResolvePath(path);
        const uint64_t time = platform::GetFileTime(path);
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEntries.find(key);
        if (it != mEntries.end() && it->second.time == time)
            return it->second.image;
        auto image = std::make_shared<MemoryImage>();
        if (!platform::LoadImageFile(path, *image, error))
            return nullptr;
        mEntries[key] = Entry{time, image};
        return image;
    }

private:
    struct Entry {
        uint64_t time;
        std::shared_ptr<Image> image;
    };
    std::mutex mMutex;
    std::map<std::string, Entry> mEntries;
};

FrameCache& Frames() {
    static FrameCache* cache = new FrameCache;  // lives to the very end of the process
    return *cache;
}

}  // namespace

FlashWidget::FlashWidget(int id, FlashListener* listener) : mId(id), mListener(listener) {}

FlashWidget::~FlashWidget() = default;

std::string FlashWidget::DescriptionPath(const std::string& movie) {
    const size_t slash = movie.find_last_of("/\\");
    const size_t dot = movie.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return movie.substr(0, dot) + kExtension;
    return movie + kExtension;
}

bool FlashWidget::StartAnimation(const std::string& movie) {
    mMovie = movie;
    mVariables.clear();
    mFrames.clear();
    mFrameDelay = 100;
    mLoop = true;
    mTime = 0;

    const std::string file = DescriptionPath(movie);
    std::map<std::string, std::string> variables;
    std::vector<std::shared_ptr<Image>> frames;
    int delay = 100;
    bool loop = true;
    try {
        TiXmlDocument doc;
        if (!platform::LoadXmlFile(doc, file)) {
            if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
                throw Broken{0, doc.ErrorDesc()};
            throw Broken{doc.ErrorRow(), doc.ErrorDesc()};
        }
        const TiXmlElement* root = doc.RootElement();
        if (!root || root->ValueStr() != kMovie)
            throw Broken{root ? root->Row() : 0, "the root is not <movie>"};
        CheckAttributes(*root, {kWidth, kHeight, kFrameDelay, kLoop});
        const int width = IntAttribute(*root, kWidth, 0, kMaxSide, nullptr);
        const int height = IntAttribute(*root, kHeight, 0, kMaxSide, nullptr);
        const int defaultDelay = 100, defaultLoop = 1;
        delay = IntAttribute(*root, kFrameDelay, 1, kMaxDelay, &defaultDelay);
        loop = IntAttribute(*root, kLoop, 0, 1, &defaultLoop) != 0;
        variables[kWidth] = std::to_string(width);
        variables[kHeight] = std::to_string(height);
        for (const TiXmlElement* el = root->FirstChildElement(); el; el = el->NextSiblingElement()) {
            if (el->ValueStr() == kFrame) {
                CheckAttributes(*el, {kImage});
                const char* image = TextAttribute(*el, kImage);
                std::string why;
                std::shared_ptr<Image> picture = Frames().Get(image, why);
                if (!picture)
                    throw Broken{el->Row(), "frame not loaded: " + why};
                frames.push_back(std::move(picture));
            } else if (el->ValueStr() == kVar) {
                CheckAttributes(*el, {kName, kValue});
                const std::string name = TextAttribute(*el, kName);
                if (name == kWidth || name == kHeight)
                    throw Broken{el->Row(), "<var> may not redefine \"" + name + "\""};
                variables[name] = TextAttribute(*el, kValue);
            } else {
                throw Broken{el->Row(), "unknown element <" + el->ValueTStr() + ">"};
            }
        }
    } catch (const Broken& b) {
        const std::string where = b.line > 0 ? file + ":" + std::to_string(b.line) : file;
        std::fprintf(stderr, "platform: movie \"%s\" not started: %s: %s\n", movie.c_str(), where.c_str(),
                     b.what.c_str());
        return false;
    }
    mVariables = std::move(variables);
    mFrames = std::move(frames);
    mFrameDelay = delay;
    mLoop = loop;
    return true;
}

std::string FlashWidget::GetVariable(const std::string& name) const {
    auto it = mVariables.find(name);
    return it == mVariables.end() ? std::string() : it->second;
}

void FlashWidget::Update() { mTime += kTickMs; }

int FlashWidget::GetCurrentFrame() const {
    if (mFrames.empty())
        return -1;
    const uint64_t n = mFrames.size();
    const uint64_t step = mTime / static_cast<uint64_t>(mFrameDelay);
    return static_cast<int>(mLoop ? step % n : std::min<uint64_t>(step, n - 1));
}

void FlashWidget::Draw(Graphics* g) {
    const int frame = GetCurrentFrame();
    if (!g || frame < 0 || mWidth <= 0 || mHeight <= 0)
        return;
    Image* img = mFrames[frame].get();
    GraphicsState state(g);
    g->SetDrawMode(Graphics::DRAWMODE_NORMAL);
    g->SetColorizeImages(false);
    g->DrawImage(img, Rect(0, 0, mWidth, mHeight), Rect(0, 0, img->GetWidth(), img->GetHeight()));
}

}  // namespace Sexy
