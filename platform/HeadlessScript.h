#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One timed line of a PYX_SCRIPT file: "<tick> <verb> <args>".
struct ScriptEvent {
    enum class Verb { Move, Down, Up, Wheel, Key, KeyUp, Text, Focus, Capture, Quit };
    uint64_t tick = 0;
    Verb verb = Verb::Quit;
    int x = 0, y = 0;
    int button = 0;      // down, up: 0 left, 1 right, 2 middle
    int value = 0;       // wheel notches, virtual key, focus 0|1
    std::string text;    // text: UTF-8; capture: the PNG file name
    int line = 0;        // line number in the file, for messages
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

}  // namespace platform
