#include "platform/HeadlessScript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

bool ParseLong(const std::string& word, long min, long max, long& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool ParseTick(const std::string& word, uint64_t& out) {
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

}  // namespace

bool HeadlessScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the script \"" + path + "\"";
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
        if (eol == std::string::npos) eol = content.size();
        std::string line = content.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        auto fail = [&](const std::string& what) {
            mErrors.push_back(name + ":" + std::to_string(lineNo) + ": " + what);
        };

        size_t first = 0;
        while (first < line.size() && IsSpace(line[first])) ++first;
        if (first == line.size() || line[first] == '#') continue;

        // "text" keeps the rest of its line verbatim, so split only two words first.
        size_t tickEnd = first;
        while (tickEnd < line.size() && !IsSpace(line[tickEnd])) ++tickEnd;
        size_t verbStart = tickEnd;
        while (verbStart < line.size() && IsSpace(line[verbStart])) ++verbStart;
        size_t verbEnd = verbStart;
        while (verbEnd < line.size() && !IsSpace(line[verbEnd])) ++verbEnd;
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
            if (verbWord == v.name) spec = &v;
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
            if (args.size() == n) return true;
            fail(std::string(spec->name) + " takes " + std::to_string(n) + " argument" +
                 (n == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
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
                if (ok) ev.text = args[0];
                break;
            case ScriptEvent::Verb::Quit:
                ok = wantArgs(0);
                break;
            case ScriptEvent::Verb::Text:
                break;
        }
        if (ok) parsed.push_back(ev);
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
    while (mNext < mEvents.size() && mEvents[mNext].tick <= tick) due.push_back(mEvents[mNext++]);
    return due;
}

}  // namespace platform
