#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Widget.h"

namespace Sexy {

class Image;

// Told about a movie's events; no movie raises any.
class FlashListener {
public:
    virtual ~FlashListener() = default;
};

// Plays a "movie" by name. There is no Flash player: next to the movie lies a
// small description of the project's own, the movie's name with its
// extension replaced by ".movie" (or ".movie" appended), e.g.
// "flash\hint_01.swf" is described by "flash\hint_01.movie":
//
//   <movie width="240" height="96" frame_delay="100" loop="1">
//     <frame image="flash\hint_01_0.png"/>
//     <frame image="flash\hint_01_1.png"/>
//     <var name="version" value="1"/>
//   </movie>
//
// width and height are required; frame_delay (ms, default 100) and loop
// (0 or 1, default 1) are optional. Frames are decoded once and shared by
// every widget that shows them.
class FlashWidget : public Widget {
public:
    FlashWidget(int id, FlashListener* listener);
    ~FlashWidget() override;

    // Reads the description, decodes its frames and restarts the clock. A
    // missing or broken description gives false and one line; every
    // variable then reads "".
    bool StartAnimation(const std::string& movie);
    // "width" and "height" as decimal text, a <var> as its value, anything
    // else "".
    std::string GetVariable(const std::string& name) const;

    // Each adds 10 ms. The frame is (time / frame_delay) mod frames when the
    // movie loops; otherwise the last frame holds.
    void Update() override;
    // Stretches the current frame (nearest pixel) over (0, 0, width, height)
    // in normal blending; nothing without frames.
    void Draw(Graphics* g) override;

    int GetId() const { return mId; }
    FlashListener* GetListener() const { return mListener; }
    const std::string& GetMovie() const { return mMovie; }
    int GetNumFrames() const { return static_cast<int>(mFrames.size()); }
    // -1 without frames.
    int GetCurrentFrame() const;

    // The description's file name for a movie name.
    static std::string DescriptionPath(const std::string& movie);

private:
    int mId;
    FlashListener* mListener;
    std::string mMovie;
    std::map<std::string, std::string> mVariables;
    std::vector<std::shared_ptr<Image>> mFrames;
    int mFrameDelay = 100;
    bool mLoop = true;
    uint64_t mTime = 0;  // ms since StartAnimation
};

}  // namespace Sexy
