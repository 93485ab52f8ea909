#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "framework/data/CFileMonitor.h"

namespace kv::gui {

class CLocalString;

// The localised string table: id -> text, read from XML data tables, with
// "$<number>" references expanded inside texts. Reloads its files when they
// change on disk, once a script calls CheckChanges, and re-formats every
// CLocalString then.
class CStringTable {
public:
    static constexpr const char* kDefaultFile = "properties/strings.xml";
    static constexpr const char* kErrorCaption = "Error";

    // The process-wide table, created on first use (reading kDefaultFile) and
    // destroyed at exit; a use after that creates a new one, which then lives
    // until the process ends.
    static CStringTable& Instance();
    // The table if it exists now; never creates one.
    static CStringTable* FindInstance();
    // Destroys the process-wide table as process exit does; the next
    // Instance() creates a fresh one. For tests.
    static void DestroyInstance();

    // The program uses Instance(); a table of its own reads the given file
    // (or none when the path is empty) and knows no local strings.
    explicit CStringTable(const std::string& path = kDefaultFile);
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Adds and replaces texts from a strings file and watches it. A file that
    // cannot be read shows its error in an "Error" box and changes nothing.
    void LoadFile(const std::string& path);
    // The text of an id, or "String \"$<id>\" has not found!".
    std::string GetString(int id) const;
    // "$$" is a dollar sign; "$" and digits is the text of that id (nothing
    // when unknown), ended by the first non-digit, which is kept.
    std::string FormatByStringsID(const std::string& text) const;
    // Reloads the files that changed on disk, then re-formats every
    // registered local string and marks it changed.
    void CheckChanges();

    bool HasString(int id) const { return mTexts.count(id) != 0; }

    void Register(CLocalString* text);
    void Unregister(CLocalString* text);

private:
    std::map<int32_t, std::string> mTexts;
    std::set<CLocalString*> mLocalStrings;
    CFileMonitor mMonitor;
};

// The process-wide string table (also the Lua function of that name).
CStringTable& string_table();

}  // namespace kv::gui
