#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/MappedAllocator.h"

class TiXmlDocument;

namespace kv {

// Reader of the "data"-rooted XML data tables: every child element of "data"
// named like a declared table is one row, its attributes the row's columns.
// Callers declare tables and columns with defaults, Load a file, then read
// rows. Loading failures are thrown as plain C strings:
//   "Unable to load XML document into the parser"
//   "Unable to locate 'data' XML node"
class CXmlTable {
public:
    // The values of one row: a view of the table's cells, valid while the
    // table holds that load.
    class CValues {
    public:
        using value_type = std::string;
        using const_iterator = const std::string*;
        using iterator = const_iterator;

        CValues() = default;
        CValues(const std::string* first, size_t count) : mFirst(first), mCount(count) {}

        const_iterator begin() const { return mFirst; }
        const_iterator end() const { return mFirst + mCount; }
        size_t size() const { return mCount; }
        bool empty() const { return mCount == 0; }
        const std::string& operator[](size_t i) const { return mFirst[i]; }

        friend bool operator==(const CValues& a, const std::vector<std::string>& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        }
        friend bool operator!=(const CValues& a, const std::vector<std::string>& b) { return !(a == b); }
        friend bool operator==(const CValues& a, const CValues& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        }
        friend bool operator!=(const CValues& a, const CValues& b) { return !(a == b); }

    private:
        const std::string* mFirst = nullptr;
        size_t mCount = 0;
    };

    struct CRow {
        std::string mText;  // the row element's own text
        CValues mValues;    // one per declared column, in declaration order
    };

    CXmlTable();
    ~CXmlTable();
    CXmlTable(const CXmlTable&) = delete;
    CXmlTable& operator=(const CXmlTable&) = delete;

    // A second call for the same name keeps the columns already declared.
    void AddTable(const std::string& name);
    // Declares the table too when it was not declared yet.
    void AddColumn(const std::string& table, const std::string& column,
                   const std::string& defaultValue);

    // Unloads, reads the file, then marks the table loaded. On failure the
    // table stays unloaded (old rows are gone) and the C string propagates.
    void Load(const std::string& path);
    // Drops rows and index; declarations stay for the next Load.
    void Unload();
    bool IsLoaded() const { return mLoaded; }

    // The two steps of Load: read the document, then take the rows out of it.
    void LoadFile(const std::string& path);
    void Parse(const TiXmlDocument& document);

    int GetRowCount(const std::string& table) const;
    // A shared empty row when nothing is loaded or the index is out of range.
    const CRow& GetRowData(const std::string& table, int index) const;

    // Converts values 1, 2, ... of the row into the outputs in order, stopping
    // when either runs out; returns how many outputs were written (0, leaving
    // them untouched, before loading or for a bad index). Outputs may be
    // std::string, int, unsigned (absolute value), float, double and bool
    // (number not 0).
    template <typename... Outs>
    int GetRow(const std::string& table, int index, Outs&... outs) const {
        const CRow* row = FindRow(table, index);
        if (!row || row->mValues.empty()) return 0;
        const size_t count = row->mValues.size();
        size_t written = 0;
        auto convert = [&](auto& out) {
            if (written < count) ConvertValue(row->mValues[written++], out);
        };
        (convert(outs), ...);
        return static_cast<int>(written);
    }

    // The conversions of GetRow, for callers with values of their own.
    static void ConvertValue(const std::string& value, std::string& out) { out = value; }
    static void ConvertValue(const std::string& value, int& out);
    static void ConvertValue(const std::string& value, unsigned& out);
    static void ConvertValue(const std::string& value, float& out);
    static void ConvertValue(const std::string& value, double& out);
    static void ConvertValue(const std::string& value, bool& out);

    // atoi of the data files: leading blanks, an optional sign, digits up to
    // the first non-digit, 0 when there are none. Out-of-range numbers are
    // clamped to the 32-bit range instead of overflowing.
    static int ParseInt(const std::string& value);

private:
    struct CTableDecl {
        std::string mName;
        std::vector<std::pair<std::string, std::string>> mColumns;  // name, default
    };
    class CParser;

    const CRow* FindRow(const std::string& table, int index) const;

    std::map<std::string, CTableDecl> mTables;
    // The values of every row, row after row; each row views its stretch.
    // One block for the whole load instead of a vector per row: loading is
    // then dominated by the parse, not by allocation and page faults.
    using Cells = std::vector<std::string, CMappedAllocator<std::string>>;
    using Rows = std::vector<CRow, CMappedAllocator<CRow>>;
    Cells mCells;
    Rows mRows;
    std::map<std::string, std::pair<int32_t, int32_t>> mIndex;  // first row, row count
    bool mLoaded = false;
    std::unique_ptr<CParser> mParser;
};

// The one-byte mapping applied to every attribute value of a "crypted" data
// file. Each byte is mapped on its own, whatever its position. Both return
// false and change nothing for a null buffer or a length of 0.
bool UnscrambleBytes(char* buffer, size_t length);
// The inverse, for whatever writes crypted files.
bool ScrambleBytes(char* buffer, size_t length);

}  // namespace kv
