#include "framework/data/CStringTable.h"

#include <climits>
#include <cstdio>

#include "framework/data/Base64.h"
#include "framework/data/CLocalString.h"
#include "framework/data/CXmlTable.h"
#include "framework/data/Utf8.h"
#include "platform/MessageBox.h"

namespace kv::gui {

namespace {

// Names of the strings file.
const char kBase64Table[] = "base64";
const char kUtf8Table[] = "UTF8";
const char kStringTable[] = "string";
const char kIdColumn[] = "id";
const char kTextColumn[] = "text";

CStringTable* gInstance = nullptr;
bool gDestroyedAtExit = false;

// Destroys the first table at process exit; a table created after that is
// left to the end of the process.
struct CExitGuard {
    ~CExitGuard() {
        CStringTable::DestroyInstance();
    }
};

}  // namespace

CStringTable& CStringTable::Instance() {
    if (!gInstance) {
        gInstance = new CStringTable();
        if (!gDestroyedAtExit) {
            // Registered after the table is built, so whatever its
            // construction set up outlives it at exit.
            static CExitGuard guard;
        }
    }
    return *gInstance;
}

CStringTable* CStringTable::FindInstance() { return gInstance; }

void CStringTable::DestroyInstance() {
    CStringTable* table = gInstance;
    gInstance = nullptr;
    gDestroyedAtExit = true;
    delete table;
}

CStringTable& string_table() { return CStringTable::Instance(); }

CStringTable::CStringTable(const std::string& path) {
    if (!path.empty()) LoadFile(path);
}

CStringTable::~CStringTable() {
    mMonitor.Stop();
    // Local strings that outlive the table must not unregister from it.
    for (CLocalString* text : mLocalStrings) text->mRegistered = nullptr;
}

void CStringTable::LoadFile(const std::string& path) {
    CXmlTable table;
    table.AddTable(kBase64Table);
    table.AddTable(kUtf8Table);
    table.AddTable(kStringTable);
    table.AddColumn(kStringTable, kIdColumn, "");
    table.AddColumn(kStringTable, kTextColumn, "");
    try {
        table.Load(path);
    } catch (const char* error) {
        platform::ShowMessageBox(error, kErrorCaption);
        return;
    }

    const bool base64 = table.GetRowCount(kBase64Table) > 0;
    const bool utf8 = table.GetRowCount(kUtf8Table) > 0;
    const int count = table.GetRowCount(kStringTable);
    for (int i = 0; i < count; ++i) {
        const CXmlTable::CRow& row = table.GetRowData(kStringTable, i);
        const int32_t id = CXmlTable::ParseInt(row.mValues[0]);
        std::string text = utf8 ? row.mText : row.mValues[1];
        if (base64) text = Base64Decode(text);
        if (utf8) text = Utf8ToAnsi(text);
        mTexts[id] = std::move(text);
    }
    mMonitor.AddFile(path);
}

std::string CStringTable::GetString(int id) const {
    auto it = mTexts.find(id);
    if (it != mTexts.end()) return it->second;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "String \"$%i\" has not found!", id);
    return buffer;
}

std::string CStringTable::FormatByStringsID(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    bool inReference = false;
    long long number = 0;
    auto insert = [&] {
        // Numbers beyond the id range name no text.
        if (number > INT32_MAX) return;
        auto it = mTexts.find(static_cast<int32_t>(number));
        if (it != mTexts.end()) out += it->second;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inReference) {
            if (c >= '0' && c <= '9') {
                if (number <= INT32_MAX) number = number * 10 + (c - '0');
                continue;
            }
            insert();
            out += c;  // the character ending a reference is kept, even a '$'
            inReference = false;
        } else if (c == '$') {
            if (i + 1 < text.size() && text[i + 1] == '$') {
                out += '$';
                ++i;
            } else {
                inReference = true;
                number = 0;
            }
        } else {
            out += c;
        }
    }
    if (inReference) insert();
    return out;
}

void CStringTable::CheckChanges() {
    if (!mMonitor.HasChanges()) return;
    for (const std::string& path : mMonitor.GetChangedFiles()) LoadFile(path);
    mMonitor.ResetChanges();
    for (CLocalString* text : mLocalStrings) {
        text->mChanged = true;
        text->mText = FormatByStringsID(text->mSource);
    }
}

void CStringTable::Register(CLocalString* text) {
    mLocalStrings.insert(text);
    text->mRegistered = this;
}

void CStringTable::Unregister(CLocalString* text) {
    mLocalStrings.erase(text);
    if (text->mRegistered == this) text->mRegistered = nullptr;
}

}  // namespace kv::gui
