#include "game/app/CStartupLoaders.h"

namespace tg {

CStartupLoaders& CStartupLoaders::Instance() {
    static CStartupLoaders instance;
    return instance;
}

void CStartupLoaders::Add(Phase phase, const std::string& name, Loader loader) {
    mEntries.push_back(Entry{phase, name, std::move(loader)});
}

void CStartupLoaders::Run(Phase phase) const {
    // A copy: a loader may add loaders, which then wait for the next run.
    const std::vector<Entry> entries = mEntries;
    for (const Entry& e : entries)
        if (e.phase == phase && e.loader)
            e.loader();
}

std::vector<std::string> CStartupLoaders::GetNames(Phase phase) const {
    std::vector<std::string> names;
    for (const Entry& e : mEntries)
        if (e.phase == phase)
            names.push_back(e.name);
    return names;
}

}  // namespace tg
