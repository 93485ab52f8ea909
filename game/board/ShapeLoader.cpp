#include "game/board/ShapeLoader.h"

#include <map>

#include "framework/data/CXmlTable.h"
#include "platform/MessageBox.h"

namespace tg {

namespace {

// Names of the table's format.
const char kTable[] = "shape";
const char kIdColumn[] = "id";
const char kImageColumn[] = "image";
const char kHoleColumn[] = "hole";
const char kBorderColumn[] = "border";
const char kMaskColumn[] = "mask";
const int kNoShape = -1;

const char kCaption[] = "Message";
const char kNotLoadedText[] = "Call ShapeLoader_LoadShapes first!";
const char kDuplicatesText[] = "Duplicate shapes in shapes.xml!";

struct ShapeTable {
    bool loaded = false;
    // A lookup before loading says so once, not on every frame of whatever
    // asks (a mask-move particle asks on every update).
    bool reportedNotLoaded = false;
    std::map<int, std::string> images, holes, borders, masks;
};

ShapeTable& Table() {
    static ShapeTable table;
    return table;
}

std::string Lookup(const std::map<int, std::string> ShapeTable::*column, int id) {
    ShapeTable& table = Table();
    if (!table.loaded) {
        if (!table.reportedNotLoaded) {
            table.reportedNotLoaded = true;
            platform::ShowMessageBox(kNotLoadedText, kCaption);
        }
        return std::string();
    }
    const std::map<int, std::string>& names = table.*column;
    const auto found = names.find(id);
    return found == names.end() ? std::string() : found->second;
}

}  // namespace

void ShapeLoader_LoadShapes() { ShapeLoader_LoadShapes(kShapesFile); }

void ShapeLoader_LoadShapes(const std::string& path) {
    ShapeTable& table = Table();
    table.loaded = true;
    // A second read starts from an empty table, so that its rows are not
    // taken for duplicates of the first read's.
    table.images.clear();
    table.holes.clear();
    table.borders.clear();
    table.masks.clear();
    bool duplicates = false;
    try {
        kv::CXmlTable file;
        for (const char* column : {kIdColumn, kImageColumn, kHoleColumn, kBorderColumn, kMaskColumn})
            file.AddColumn(kTable, column, "");
        file.Load(path);
        const int rows = file.GetRowCount(kTable);
        for (int i = 0; i < rows; ++i) {
            int id = 0;
            std::string image, hole, border, mask;
            file.GetRow(kTable, i, id, image, hole, border, mask);
            if (id == kNoShape)
                continue;
            const bool inserted =
                table.images.emplace(id, image).second && table.holes.emplace(id, hole).second &&
                table.borders.emplace(id, border).second && table.masks.emplace(id, mask).second;
            if (!inserted)
                duplicates = true;
        }
    } catch (const char* error) {
        platform::ShowMessageBox(error ? error : "", kCaption);
    }
    if (duplicates)
        platform::ShowMessageBox(kDuplicatesText, kCaption);
}

std::string GetShapeImageName(int id) { return Lookup(&ShapeTable::images, id); }
std::string GetShapeMaskName(int id) { return Lookup(&ShapeTable::masks, id); }
std::string GetShapeBorderName(int id) { return Lookup(&ShapeTable::borders, id); }
std::string GetShapeHoleName(int id) { return Lookup(&ShapeTable::holes, id); }

void ShapeLoader_Reset() { Table() = ShapeTable(); }

}  // namespace tg
