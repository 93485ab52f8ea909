#include "game/app/CSceneLoader.h"

#include "framework/data/CXmlTable.h"
#include "platform/MessageBox.h"

namespace tg {

namespace {

// Names of the scene file's format.
const char kTable[] = "image_setting";
const char kIdColumn[] = "id";
const char kFloorsColumn[] = "floors";
const char kGodColumn[] = "god";
const char kFloorSeparator = ' ';

// "Кол-во изображений для этажей не делится на 2!" in the program's code page.
const char kOddFloorsText[] =
    "\xCA\xEE\xEB-\xE2\xEE \xE8\xE7\xEE\xE1\xF0\xE0\xE6\xE5\xED\xE8\xE9 \xE4\xEB\xFF "
    "\xFD\xF2\xE0\xE6\xE5\xE9 \xED\xE5 \xE4\xE5\xEB\xE8\xF2\xF1\xFF \xED\xE0 2!";

// Every blank ends a name, so two blanks in a row give an empty one.
std::vector<std::string> SplitFloors(const std::string& floors) {
    std::vector<std::string> names;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type blank = floors.find(kFloorSeparator, start);
        names.push_back(floors.substr(start, blank - start));
        if (blank == std::string::npos) return names;
        start = blank + 1;
    }
}

}  // namespace

CSceneLoader::CSceneLoader() { LoadScenes(kFileName); }

CSceneLoader::CSceneLoader(const std::string& path) { LoadScenes(path); }

void CSceneLoader::LoadScenes(const std::string& path) {
    kv::CXmlTable table;
    table.AddColumn(kTable, kIdColumn, "");
    table.AddColumn(kTable, kFloorsColumn, "");
    table.AddColumn(kTable, kGodColumn, "");
    table.Load(path);

    const int rows = table.GetRowCount(kTable);
    for (int i = 0; i < rows; ++i) {
        std::string id, floors, god;
        table.GetRow(kTable, i, id, floors, god);
        std::vector<std::string> names = SplitFloors(floors);
        // Each intact floor needs its melted twin.
        if (names.size() % 2 != 0) {
            platform::ShowMessageBox(kOddFloorsText, kErrorCaption);
            continue;
        }
        CSceneDefinition& scene = mScenes[id];
        scene.mId = id;
        scene.mGodImage = god;
        scene.mFloors = std::move(names);
    }
}

CSceneDefinition* CSceneLoader::GetScene(const std::string& id) {
    const auto found = mScenes.find(id);
    return found == mScenes.end() ? nullptr : &found->second;
}

CSceneLoader& scene_loader() { return kv::Singleton<CSceneLoader>::Instance(); }

}  // namespace tg
