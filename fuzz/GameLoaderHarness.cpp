#include "fuzz/GameLoaderHarness.h"

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/data/CXmlTable.h"
#include "fuzz/FuzzInputFile.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/CGameplayConfig.h"
#include "game/app/CRecords.h"
#include "game/app/CSceneLoader.h"
#include "platform/Headless.h"

namespace game_fuzz {

namespace {

const std::string& WriteInput(const uint8_t* data, size_t size) {
    static const fuzz_support::FuzzInputFile input("/tmp/pyx-game-fuzz-XXXXXX", "input.xml");
    return input.Write(data, size);
}

// The groups a constants file names, read the way the registry reads it.
std::set<std::string> ConstantGroups(const std::string& path) {
    std::set<std::string> groups;
    kv::CXmlTable table;
    table.AddColumn("constant", "group", "");
    table.AddColumn("constant", "name", "");
    table.AddColumn("constant", "value", "");
    try {
        table.Load(path);
    } catch (const char*) {
        return groups;
    }
    const int rows = table.GetRowCount("constant");
    for (int i = 0; i < rows; ++i) {
        std::string group, name, value;
        table.GetRow("constant", i, group, name, value);
        groups.insert(group);
    }
    return groups;
}

// The score tables the replies are read into; made once, since their
// placeholder rows read the string table (whose absence is a box of its own).
tg::CRecords& Records() {
    static tg::CRecords* records = new tg::CRecords();
    return *records;
}

}  // namespace

void Prepare() {
    platform::SetHeadless(true);
    Records();
}

bool LoadGameplayConfig(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    // A few columns, so that indices, merges and short and long rows all
    // meet the edge of the sheet.
    tg::CGameplayConfig config(6);
    try {
        config.LoadConfig(path);
    } catch (const char*) {
        return false;
    }
    const int rows = config.EnumConfigs();
    for (int i = 0; i < rows; ++i) {
        const tg::CGameplayConfig::CConfig& row = config.GetConfig(i);
        if (row.GetParameterCount() != config.GetColumnCount()) std::abort();
        for (int j = 0; j < row.GetParameterCount(); ++j) row.GetParameter(j);
    }
    config.GetConfig(rows);
    return true;
}

bool LoadScenes(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    try {
        tg::CSceneLoader loader(path);
        // A second read replaces every scene in place.
        loader.LoadScenes(path);
        for (const char* id : {"", "meadow", "desert"})
            if (const tg::CSceneDefinition* scene = loader.GetScene(id))
                if (scene->mFloors.size() % 2 != 0 || scene->mId != id) std::abort();
    } catch (const char*) {
        return false;
    }
    return true;
}

bool LoadConstants(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    // The process-wide registry, so that every class's reader parses what
    // the file gives its group.
    tg::CConstantsRegistry& registry = tg::constants_registry();
    registry.Load(path);
    // Each input on its own: what this one added does not pile up.
    const std::set<std::string> groups = ConstantGroups(path);
    for (const std::string& group : groups) registry.GetGroup(group).clear();
    return !groups.empty();
}

bool ReadScoreReply(const uint8_t* data, size_t size) {
    tg::CRecords* const records = &Records();
    auto tables = [records] {
        std::vector<std::string> rows;
        for (int type : {tg::CRecords::daily_scores, 2})
            for (int place = 0; place < tg::CRecords::max_daily; ++place) {
                const tg::CRecords::Record& r = records->GetRecord(type, place);
                rows.push_back(r.name + '\n' + std::to_string(r.score) + '\n' + r.level + '\n' +
                               std::to_string(r.gems) + '\n' + std::to_string(r.satisfaction));
            }
        return rows;
    };
    const std::vector<std::string> before = tables();
    const bool taken = records->ReadReply(std::string(reinterpret_cast<const char*>(data), size));
    // A refused reply changes nothing.
    if (!taken && tables() != before) std::abort();
    return taken;
}

}  // namespace game_fuzz
