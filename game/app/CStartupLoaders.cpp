#include "game/app/CStartupLoaders.h"

#include <algorithm>

namespace tg {

namespace {

// The tables that read each other: fill shapes need the shapes, and a stripe
// lays out bonuses and amulets in its holes. Static initialisers add the
// loaders in link order, which is no order at all, so the known names rank
// first, in this order.
const std::vector<std::string>& KnownOrder(CStartupLoaders::Phase phase) {
    static const std::vector<std::string> kInitTables = {"gods", "bonus levels"};
    static const std::vector<std::string> kLoadingCompleted = {"shapes", "fill_shape", "bonuses", "amulets",
                                                               "stripes"};
    static const std::vector<std::string> kNone;
    switch (phase) {
    case CStartupLoaders::Phase::InitTables:
        return kInitTables;
    case CStartupLoaders::Phase::LoadingCompleted:
        return kLoadingCompleted;
    default:
        return kNone;
    }
}

}  // namespace

CStartupLoaders& CStartupLoaders::Instance() {
    static CStartupLoaders instance;
    return instance;
}

void CStartupLoaders::Add(Phase phase, const std::string& name, Loader loader) {
    mEntries.push_back(Entry{phase, name, std::move(loader)});
}

std::vector<const CStartupLoaders::Entry*> CStartupLoaders::Ordered(Phase phase) const {
    const std::vector<std::string>& known = KnownOrder(phase);
    const auto rank = [&known](const Entry* e) {
        return static_cast<size_t>(std::find(known.begin(), known.end(), e->name) - known.begin());
    };
    std::vector<const Entry*> entries;
    for (const Entry& e : mEntries)
        if (e.phase == phase)
            entries.push_back(&e);
    std::stable_sort(entries.begin(), entries.end(),
                     [&rank](const Entry* a, const Entry* b) { return rank(a) < rank(b); });
    return entries;
}

void CStartupLoaders::Run(Phase phase) const {
    // Copies: a loader may add loaders, which then wait for the next run.
    std::vector<Entry> entries;
    for (const Entry* e : Ordered(phase))
        entries.push_back(*e);
    for (const Entry& e : entries)
        if (e.loader)
            e.loader();
}

std::vector<std::string> CStartupLoaders::GetNames(Phase phase) const {
    std::vector<std::string> names;
    for (const Entry* e : Ordered(phase))
        names.push_back(e->name);
    return names;
}

}  // namespace tg
