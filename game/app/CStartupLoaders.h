#pragma once
// The data loaders that start-up runs at fixed points: the game's tables
// (gods, bonus levels, shapes, bonuses, amulets, stripes) and its widget
// keywords register here, each from its own file, so the application runs
// them in one place and in a known order.

#include <functional>
#include <string>
#include <vector>

namespace tg {

class CStartupLoaders {
public:
    enum class Phase {
        // The init hook, after the constants and before the Lua API.
        InitTables,
        // The init hook, after the Lua API and the toolkit's widget keywords.
        WidgetKeywords,
        // The loading-completed hook, after "scripts\main.lua".
        LoadingCompleted,
        // The exit routine, after the Lua machine is closed (caches).
        Exit,
    };
    using Loader = std::function<void()>;

    // The program's list, made on first use so static initialisers can add
    // to it. Other lists are for tests.
    static CStartupLoaders& Instance();
    CStartupLoaders() = default;

    // Adds a loader to the phase. `name` says what it loads; the game's own
    // tables run in the order the data needs whatever order their files were
    // linked in (see Ordered in the .cpp), and other loaders of a phase run
    // after them in the order they were added.
    void Add(Phase phase, const std::string& name, Loader loader);
    // Runs the phase's loaders in order; an exception stops the phase and
    // reaches the caller.
    void Run(Phase phase) const;
    std::vector<std::string> GetNames(Phase phase) const;

private:
    struct Entry;
    std::vector<const Entry*> Ordered(Phase phase) const;

    struct Entry {
        Phase phase;
        std::string name;
        Loader loader;
    };
    std::vector<Entry> mEntries;
};

}  // namespace tg
