#include "platform/HeadlessScript.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"

namespace platform {

namespace {

struct VerbSpec {
    const char* name;
    ScriptEvent::Verb verb;
};

const VerbSpec kVerbs[] = {
    {"move", ScriptEvent::Verb::Move},       {"down", ScriptEvent::Verb::Down},
    {"up", ScriptEvent::Verb::Up},           {"wheel", ScriptEvent::Verb::Wheel},
    {"key", ScriptEvent::Verb::Key},         {"keyup", ScriptEvent::Verb::KeyUp},
    {"text", ScriptEvent::Verb::Text},       {"focus", ScriptEvent::Verb::Focus},
    {"capture", ScriptEvent::Verb::Capture}, {"quit", ScriptEvent::Verb::Quit},
};

// Coordinates far outside the window are still passed on (a release outside
// it is legal), but must stay well away from int overflow in later arithmetic.
const long kCoordLimit = 1000000;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> SplitWords(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i]))
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

bool ParseLong(const std::string& word, long min, long max, long& out) {
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool ParseTick(const std::string& word, uint64_t& out) {
    if (word.empty() || word[0] == '-' || word[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = v;
    return true;
}

}  // namespace

bool HeadlessScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read the script \"" + path + "\"";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    Parse(ss.str(), path);
    return true;
}

void HeadlessScript::Parse(const std::string& content, const std::string& name) {
    std::vector<ScriptEvent> parsed;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= content.size()) {
        size_t eol = content.find('\n', pos);
        if (eol == std::string::npos)
            eol = content.size();
        std::string line = content.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        auto fail = [&](const std::string& what) {
            mErrors.push_back(name + ":" + std::to_string(lineNo) + ": " + what);
        };

        size_t first = 0;
        while (first < line.size() && IsSpace(line[first]))
            ++first;
        if (first == line.size() || line[first] == '#')
            continue;

        // "text" keeps the rest of its line verbatim, so split only two words first.
        size_t tickEnd = first;
        while (tickEnd < line.size() && !IsSpace(line[tickEnd]))
            ++tickEnd;
        size_t verbStart = tickEnd;
        while (verbStart < line.size() && IsSpace(line[verbStart]))
            ++verbStart;
        size_t verbEnd = verbStart;
        while (verbEnd < line.size() && !IsSpace(line[verbEnd]))
            ++verbEnd;
        const std::string tickWord = line.substr(first, tickEnd - first);
        const std::string verbWord = line.substr(verbStart, verbEnd - verbStart);
        const std::string rest = verbEnd < line.size() ? line.substr(verbEnd + 1) : std::string();

        ScriptEvent ev;
        ev.line = lineNo;
        if (!ParseTick(tickWord, ev.tick)) {
            fail("bad tick \"" + tickWord + "\"");
            continue;
        }
        const VerbSpec* spec = nullptr;
        for (const VerbSpec& v : kVerbs)
            if (verbWord == v.name)
                spec = &v;
        if (!spec) {
            fail(verbWord.empty() ? "missing verb" : "unknown verb \"" + verbWord + "\"");
            continue;
        }
        ev.verb = spec->verb;

        if (ev.verb == ScriptEvent::Verb::Text) {
            if (rest.empty()) {
                fail("text needs some text");
                continue;
            }
            ev.text = rest;
            parsed.push_back(ev);
            continue;
        }

        const std::vector<std::string> args = SplitWords(rest);
        auto wantArgs = [&](size_t n) {
            if (args.size() == n)
                return true;
            fail(std::string(spec->name) + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") +
                 ", not " + std::to_string(args.size()));
            return false;
        };
        long a = 0, b = 0, c = 0;
        bool ok = true;
        switch (ev.verb) {
            case ScriptEvent::Verb::Move:
                ok = wantArgs(2);
                if (ok && !(ParseLong(args[0], -kCoordLimit, kCoordLimit, a) &&
                            ParseLong(args[1], -kCoordLimit, kCoordLimit, b))) {
                    fail("bad position");
                    ok = false;
                }
                ev.x = static_cast<int>(a);
                ev.y = static_cast<int>(b);
                break;
            case ScriptEvent::Verb::Down:
            case ScriptEvent::Verb::Up:
                ok = wantArgs(3);
                if (ok && !(ParseLong(args[0], -kCoordLimit, kCoordLimit, a) &&
                            ParseLong(args[1], -kCoordLimit, kCoordLimit, b))) {
                    fail("bad position");
                    ok = false;
                }
                if (ok && !ParseLong(args[2], 0, 2, c)) {
                    fail("bad button \"" + args[2] + "\" (0 left, 1 right, 2 middle)");
                    ok = false;
                }
                ev.x = static_cast<int>(a);
                ev.y = static_cast<int>(b);
                ev.button = static_cast<int>(c);
                break;
            case ScriptEvent::Verb::Wheel:
                ok = wantArgs(1);
                if (ok && !ParseLong(args[0], -1000, 1000, a)) {
                    fail("bad wheel notches \"" + args[0] + "\"");
                    ok = false;
                }
                ev.value = static_cast<int>(a);
                break;
            case ScriptEvent::Verb::Key:
            case ScriptEvent::Verb::KeyUp:
                ok = wantArgs(1);
                if (ok && !ParseLong(args[0], 1, 255, a)) {
                    fail("bad virtual key \"" + args[0] + "\" (1-255)");
                    ok = false;
                }
                ev.value = static_cast<int>(a);
                break;
            case ScriptEvent::Verb::Focus:
                ok = wantArgs(1);
                if (ok && !ParseLong(args[0], 0, 1, a)) {
                    fail("focus takes 0 or 1");
                    ok = false;
                }
                ev.value = static_cast<int>(a);
                break;
            case ScriptEvent::Verb::Capture:
                ok = wantArgs(1);
                if (ok)
                    ev.text = args[0];
                break;
            case ScriptEvent::Verb::Quit: ok = wantArgs(0); break;
            case ScriptEvent::Verb::Text: break;
        }
        if (ok)
            parsed.push_back(ev);
    }

    // New lines join the events not yet taken.
    std::vector<ScriptEvent> merged(mEvents.begin() + static_cast<std::ptrdiff_t>(mNext), mEvents.end());
    merged.insert(merged.end(), parsed.begin(), parsed.end());
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ScriptEvent& l, const ScriptEvent& r) { return l.tick < r.tick; });
    mEvents = std::move(merged);
    mNext = 0;
}

std::vector<ScriptEvent> HeadlessScript::TakeDue(uint64_t tick) {
    std::vector<ScriptEvent> due;
    while (mNext < mEvents.size() && mEvents[mNext].tick <= tick)
        due.push_back(mEvents[mNext++]);
    return due;
}

// ---------------------------------------------------------------- the player

std::unique_ptr<HeadlessScriptPlayer> HeadlessScriptPlayer::FromEnvironment() {
    const char* path = std::getenv("PYX_SCRIPT");
    if (!path)
        return nullptr;
    HeadlessScript script;
    std::string why;
    if (!script.Load(path, &why))
        std::fprintf(stderr, "platform: %s\n", why.c_str());
    for (const std::string& e : script.GetErrors())
        std::fprintf(stderr, "platform: %s\n", e.c_str());
    return std::make_unique<HeadlessScriptPlayer>(std::move(script));
}

void HeadlessScriptPlayer::TickStarts(Sexy::SexyAppBase& app, uint64_t tick) {
    using Verb = ScriptEvent::Verb;
    static const Uint8 kSdlButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    const uint32_t windowId = app.GetWindowId();
    for (const ScriptEvent& ev : mScript.TakeDue(tick)) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        switch (ev.verb) {
            case Verb::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = windowId;
                e.motion.x = ev.x;
                e.motion.y = ev.y;
                e.motion.state = mButtons;
                app.DispatchEvent(e);
                break;
            case Verb::Down:
            case Verb::Up: {
                const bool down = ev.verb == Verb::Down;
                const Uint8 b = kSdlButtons[ev.button];
                e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = windowId;
                e.button.button = b;
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = ev.x;
                e.button.y = ev.y;
                if (down)
                    mButtons |= SDL_BUTTON(b);
                else
                    mButtons &= ~SDL_BUTTON(b);
                app.DispatchEvent(e);
                break;
            }
            case Verb::Wheel:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.windowID = windowId;
                e.wheel.y = ev.value;
                e.wheel.preciseY = static_cast<float>(ev.value);
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                app.DispatchEvent(e);
                break;
            case Verb::Key:
                if (app.DebugKey(ev.value))
                    break;
                if (app.mWidgetManager)
                    app.mWidgetManager->KeyDown(ev.value);
                break;
            case Verb::KeyUp:
                if (app.mWidgetManager)
                    app.mWidgetManager->KeyUp(ev.value);
                break;
            case Verb::Text: {
                // SDL text events carry at most 31 bytes; split on whole characters.
                size_t pos = 0;
                while (pos < ev.text.size()) {
                    size_t end = pos;
                    while (end < ev.text.size()) {
                        size_t next = end;
                        CodePage::DecodeUtf8(ev.text, next);
                        if (next - pos > sizeof(e.text.text) - 1)
                            break;
                        end = next;
                    }
                    SDL_Event t;
                    std::memset(&t, 0, sizeof t);
                    t.type = SDL_TEXTINPUT;
                    t.text.windowID = windowId;
                    std::memcpy(t.text.text, ev.text.data() + pos, end - pos);
                    app.DispatchEvent(t);
                    pos = end;
                }
                break;
            }
            case Verb::Focus:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = windowId;
                e.window.event = ev.value != 0 ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
                app.DispatchEvent(e);
                break;
            case Verb::Capture: mPendingCaptures.push_back(ev.text); break;
            case Verb::Quit: app.Shutdown(); break;
        }
    }
}

void HeadlessScriptPlayer::FrameDrawn(Sexy::SexyAppBase& app) {
    std::vector<std::string> captures;
    captures.swap(mPendingCaptures);
    for (const std::string& file : captures)
        app.WriteScreenPng(file);
}

}  // namespace platform
