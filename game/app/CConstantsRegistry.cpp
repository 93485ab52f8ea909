#include "game/app/CConstantsRegistry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "framework/data/CXmlTable.h"
#include "framework/data/Singleton.h"

namespace tg {

namespace {

// Names of the constants file's format.
const char kTable[] = "constant";
const char kGroupColumn[] = "group";
const char kNameColumn[] = "name";
const char kValueColumn[] = "value";

}  // namespace

void CConstantsRegistry::RegisterGroup(const std::string& group, Reader reader) {
    mReaders.emplace(group, std::move(reader));
}

void CConstantsRegistry::Load(const std::string& path) {
    kv::CXmlTable table;
    table.AddColumn(kTable, kGroupColumn, "");
    table.AddColumn(kTable, kNameColumn, "");
    table.AddColumn(kTable, kValueColumn, "");
    try {
        table.Load(path);
    } catch (const char* error) {
        // The classes keep their built-in values; say which file it was, so a
        // mistyped name or a broken edit does not go unnoticed.
        std::printf("constants: file \"%s\" not loaded: %s\n", path.c_str(), error);
        std::fflush(stdout);
        return;
    }
    const int rows = table.GetRowCount(kTable);
    for (int i = 0; i < rows; ++i) {
        std::string group, name, value;
        table.GetRow(kTable, i, group, name, value);
        mGroups[group][name] = value;
    }
    // std::map orders the names byte by byte, which is the order readers run.
    for (const auto& [group, reader] : mReaders)
        if (reader) reader(mGroups[group]);
}

CConstantsRegistry::Group& CConstantsRegistry::GetGroup(const std::string& group) { return mGroups[group]; }

CConstantsRegistry& constants_registry() { return kv::Singleton<CConstantsRegistry>::Instance(); }

CConstantsGroupRegistrar::CConstantsGroupRegistrar(const std::string& group, CConstantsRegistry::Reader reader) {
    constants_registry().RegisterGroup(group, std::move(reader));
}

void ParseColor(const std::string& text, Sexy::Color& color) {
    int* const components[] = {&color.mAlpha, &color.mRed, &color.mGreen, &color.mBlue};
    const char* p = text.c_str();
    for (int* component : components) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p) return;
        *component = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
        p = end;
    }
}

}  // namespace tg
