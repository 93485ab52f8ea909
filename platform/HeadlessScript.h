#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class SexyAppBase;
}

namespace platform {

// One timed line of a PYX_SCRIPT file: "<tick> <verb> <args>".
struct ScriptEvent {
    enum class Verb { Move, Down, Up, Wheel, Key, KeyUp, Text, Focus, Capture, Quit };
    uint64_t tick = 0;
    Verb verb = Verb::Quit;
    int x = 0, y = 0;
    int button = 0;    // down, up: 0 left, 1 right, 2 middle
    int value = 0;     // wheel notches, virtual key, focus 0|1
    std::string text;  // text: UTF-8; capture: the PNG file name
    int line = 0;      // line number in the file, for messages
};

// Reads the timed input and capture lines of a headless run. The format:
//
//   # comment
//   <tick> move <x> <y>
//   <tick> down <x> <y> <button>      button 0 left, 1 right, 2 middle
//   <tick> up <x> <y> <button>
//   <tick> wheel <notches>            positive away from the user
//   <tick> key <vk>                   Win32 virtual key 1-255
//   <tick> keyup <vk>
//   <tick> text <utf8...>             the rest of the line, spaces included
//   <tick> focus 0|1
//   <tick> capture <file.png>
//   <tick> quit
//
// Ticks count from 0, the first tick of the loop. Events of one tick keep
// their file order. A bad line is reported and skipped; the rest still runs.
class HeadlessScript {
public:
    // False with a message when the file cannot be read.
    bool Load(const std::string& path, std::string* error = nullptr);
    // name is used in the messages for bad lines.
    void Parse(const std::string& content, const std::string& name);

    // One message per bad line: "<name>:<line>: <what>".
    const std::vector<std::string>& GetErrors() const { return mErrors; }

    // Removes and returns, in order, every event whose tick is <= tick.
    std::vector<ScriptEvent> TakeDue(uint64_t tick);
    bool Empty() const { return mNext >= mEvents.size(); }
    size_t Size() const { return mEvents.size() - mNext; }

private:
    std::vector<ScriptEvent> mEvents;  // sorted by tick, stable
    size_t mNext = 0;
    std::vector<std::string> mErrors;
};

// Drives a headless run from outside the application: the application
// calls it at the start of each tick, before OnUpdate, and after each frame
// is drawn (SexyAppBase::SetHeadlessDriver).
class HeadlessDriver {
public:
    virtual ~HeadlessDriver() = default;
    // tick counts the ticks begun before this one, from 0.
    virtual void TickStarts(Sexy::SexyAppBase& app, uint64_t tick) = 0;
    virtual void FrameDrawn(Sexy::SexyAppBase& app) = 0;
};

// Plays a script: each event at the start of its tick, as SDL would deliver
// it (mouse events with the buttons the script holds, text split into SDL's
// 31-byte pieces on whole characters, keys through the debug keys first);
// a capture saves that tick's frame; quit shuts the application down.
class HeadlessScriptPlayer : public HeadlessDriver {
public:
    explicit HeadlessScriptPlayer(HeadlessScript script) : mScript(std::move(script)) {}
    // The player of the file named by PYX_SCRIPT, null without it. The
    // file's faults are written to standard error, one line each.
    static std::unique_ptr<HeadlessScriptPlayer> FromEnvironment();

    void TickStarts(Sexy::SexyAppBase& app, uint64_t tick) override;
    void FrameDrawn(Sexy::SexyAppBase& app) override;

private:
    HeadlessScript mScript;
    std::vector<std::string> mPendingCaptures;
    unsigned mButtons = 0;  // SDL button mask the script holds
};

}  // namespace platform
