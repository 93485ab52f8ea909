#include "fuzz/XmlLoaderHarness.h"

#include <stdexcept>
#include <unordered_map>

#include "framework/data/CStringTable.h"
#include "framework/data/CXmlTable.h"
#include "framework/gui/CLoader.h"
#include "fuzz/FuzzInputFile.h"
#include "platform/Headless.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManifest.h"

namespace xml_fuzz {

namespace {

const fuzz_support::FuzzInputFile& Input() {
    static const fuzz_support::FuzzInputFile file("/tmp/pyx-xml-fuzz-XXXXXX", "input.xml");
    return file;
}

const std::string& WriteInput(const uint8_t* data, size_t size) { return Input().Write(data, size); }

}  // namespace

const std::string& InputPath() { return Input().Path(); }

void Prepare() { platform::SetHeadless(true); }

bool LoadDataTable(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    kv::CXmlTable table;
    table.AddColumn("row", "id", "0");
    table.AddColumn("row", "name", "");
    table.AddColumn("row", "value", "1.5");
    table.AddColumn("shape", "id", "-1");
    table.AddTable("empty");
    try {
        table.Load(path);
    } catch (const char*) {
        return false;
    }
    for (const char* name : {"row", "shape", "empty"}) {
        const int rows = table.GetRowCount(name);
        for (int i = -1; i <= rows; ++i) {
            int id = 0;
            std::string text;
            float value = 0;
            bool flag = false;
            table.GetRow(name, i, id, text, value, flag);
        }
    }
    return true;
}

bool LoadTemplates(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    kv::gui::CLoader loader(false);
    try {
        loader.LoadFile(path);
        // A second read replaces what the first added.
        loader.LoadFile(path);
    } catch (const std::exception&) {
        return false;
    }
    for (const auto& t : loader.GetTemplates()) loader.GetTemplate(t->Name());
    return true;
}

bool LoadManifest(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    platform::ResourceManifest manifest;
    std::string error;
    const std::unordered_map<std::string, std::string> known{{"IMAGE_KNOWN", "other.xml:1"}};
    return manifest.Parse(path, known, error);
}

bool LoadStringTable(const uint8_t* data, size_t size) {
    const std::string& path = WriteInput(data, size);
    platform::ClearMessageBoxLog();
    kv::gui::CStringTable table(path);
    table.FormatByStringsID("$1 $$ $2147483648 $0");
    return platform::GetMessageBoxLog().empty();
}

}  // namespace xml_fuzz
