#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/data/Singleton.h"

namespace tg {

// One scene of the life scene: its floor images, the intact ones in the first
// half and their melted versions, in the same order, in the second.
class CSceneDefinition {
public:
    std::string mId;
    std::string mGodImage;
    std::vector<std::string> mFloors;  // always an even number of names
};

// The scene definitions of "properties\image_settings.xml", by id. A data
// table "image_setting" with the columns "id", "floors" (image names
// separated by single blanks) and "god".
class CSceneLoader {
public:
    static constexpr const char* kFileName = "properties\\image_settings.xml";
    // The caption of the box about a row with an odd number of floors.
    static constexpr const char* kErrorCaption = "image_setting error";

    // A loader of its own, with the scenes of `path` (see LoadScenes).
    explicit CSceneLoader(const std::string& path);
    CSceneLoader(const CSceneLoader&) = delete;
    CSceneLoader& operator=(const CSceneLoader&) = delete;
    ~CSceneLoader() = default;

    // Adds the file's scenes; a repeated id replaces the definition in place,
    // so pointers handed out stay valid. A row whose floors split into an odd
    // number of names (an empty value is one empty name) is skipped after a
    // message box under kErrorCaption. A missing or broken file throws the
    // data table's plain C string and adds nothing.
    void LoadScenes(const std::string& path);

    // Null for an unknown id. Valid as long as the loader.
    CSceneDefinition* GetScene(const std::string& id);

private:
    friend class kv::Singleton<CSceneLoader>;
    CSceneLoader();  // the singleton's: loads kFileName

    std::map<std::string, CSceneDefinition> mScenes;
};

// The process-wide loader: created on first use (loading kFileName, whose
// errors pass to the caller, who may ask again), destroyed at exit; a use
// after that throws std::logic_error "Dead Reference Detected".
CSceneLoader& scene_loader();

}  // namespace tg
