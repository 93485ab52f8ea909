#pragma once
// A number no other object of the process ever had: the key under which a
// node remembers the script failures of its actions and emitter it already
// reported. An address would not do: a new action may take a dead one's.

#include <atomic>
#include <cstdint>

namespace kv::graphics {

class CScriptSourceId {
public:
    CScriptSourceId() : mValue(Next()) {}
    // A copy is another source.
    CScriptSourceId(const CScriptSourceId&) : mValue(Next()) {}
    CScriptSourceId& operator=(const CScriptSourceId&) { return *this; }

    std::uint64_t Value() const { return mValue; }

private:
    static std::uint64_t Next() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    std::uint64_t mValue;
};

}  // namespace kv::graphics
