#include "framework/data/CXmlTable.h"

#include <tinyxml.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/XmlFile.h"

namespace kv {

namespace {

// Names of the data-table format.
const char kDataElement[] = "data";
const char kCryptedElement[] = "crypted";

const char kLoadError[] = "Unable to load XML document into the parser";
const char kNoDataError[] = "Unable to locate 'data' XML node";

// Printable ASCII rotates within itself so a crypted file stays plain XML
// text; high bytes stay high; 0x7F stands for the zero byte, which a file
// cannot hold, so a crypted value can still end early.
constexpr int kPrintableFirst = 0x20;
constexpr int kPrintableCount = 95;
constexpr int kRotation = 40;
constexpr uint8_t kHighMask = 0x2A;

struct ScrambleTables {
    std::array<uint8_t, 256> unscramble{};
    std::array<uint8_t, 256> scramble{};
    ScrambleTables() {
        for (int b = 0; b < 256; ++b) {
            int u = b;
            if (b == 0x7F)
                u = 0;
            else if (b == 0)
                u = 0x7F;
            else if (b >= kPrintableFirst && b < kPrintableFirst + kPrintableCount)
                u = kPrintableFirst + (b - kPrintableFirst + kPrintableCount - kRotation) % kPrintableCount;
            else if (b >= 0x80)
                u = b ^ kHighMask;
            unscramble[b] = static_cast<uint8_t>(u);
        }
        for (int b = 0; b < 256; ++b) scramble[unscramble[b]] = static_cast<uint8_t>(b);
    }
};

const ScrambleTables& Tables() {
    static const ScrambleTables tables;
    return tables;
}

bool MapBytes(char* buffer, size_t length, const std::array<uint8_t, 256>& map) {
    if (!buffer || length == 0) return false;
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(map[static_cast<uint8_t>(buffer[i])]);
    return true;
}

}  // namespace

bool UnscrambleBytes(char* buffer, size_t length) { return MapBytes(buffer, length, Tables().unscramble); }

bool ScrambleBytes(char* buffer, size_t length) { return MapBytes(buffer, length, Tables().scramble); }

// Takes the rows of the declared tables out of a document, straight into the
// owning table's cells, rows and index.
class CXmlTable::CParser {
public:
    CParser(const std::map<std::string, CTableDecl>& tables, Cells& cells, Rows& rows,
            std::map<std::string, std::pair<int32_t, int32_t>>& index)
        : mTables(tables), mCells(cells), mRows(rows), mIndex(index) {}

    void Parse(const TiXmlDocument& document) {
        const TiXmlElement* data = document.FirstChildElement(kDataElement);
        if (!data) throw kNoDataError;

        // One walk finds the "crypted" marker and counts the rows, so that
        // the cells and rows are allocated once, at their final size: the
        // rows' views stay valid while they are filled.
        bool crypted = false;
        std::vector<size_t> counts(mTables.size(), 0);
        for (const TiXmlElement* e = data->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string& element = e->ValueStr();
            if (element == kCryptedElement) crypted = true;
            size_t t = 0;
            for (auto it = mTables.begin(); it != mTables.end() && it->first != element; ++it) ++t;
            if (t < counts.size()) ++counts[t];
        }
        size_t rowCount = 0, cellCount = 0, t = 0;
        for (const auto& entry : mTables) {
            rowCount += counts[t];
            cellCount += counts[t++] * entry.second.mColumns.size();
        }

        // Built aside and swapped in, so a second parse never leaves an index
        // pointing into stale rows.
        Cells cells;
        Rows rows;
        std::map<std::string, std::pair<int32_t, int32_t>> index;
        cells.reserve(cellCount);
        rows.reserve(rowCount);
        CColumnLookup lookup;
        for (const auto& [name, decl] : mTables) {
            const int32_t first = static_cast<int32_t>(rows.size());
            int32_t count = 0;
            lookup.Reset(decl);
            for (const TiXmlElement* e = FirstRow(*data, name); e; e = NextRow(*e, name)) {
                ReadRow(*e, decl, crypted, lookup, cells, rows);
                ++count;
            }
            index.emplace_hint(index.end(), name, std::make_pair(first, count));
        }
        mCells.swap(cells);
        mRows.swap(rows);
        mIndex.swap(index);
    }

private:
    // The child elements of "data" named like a table, in document order.
    static const TiXmlElement* FirstRow(const TiXmlElement& data, const std::string& name) {
        const TiXmlElement* e = data.FirstChildElement();
        return e && e->ValueStr() != name ? NextRow(*e, name) : e;
    }
    static const TiXmlElement* NextRow(const TiXmlElement& row, const std::string& name) {
        const TiXmlElement* e = row.NextSiblingElement();
        while (e && e->ValueStr() != name) e = e->NextSiblingElement();
        return e;
    }

    // Scratch space of ReadRow for one table: the attribute found for each
    // column, and for a column declared twice the first of its name.
    struct CColumnLookup {
        std::vector<const std::string*> found;
        std::vector<size_t> first;

        void Reset(const CTableDecl& decl) {
            const auto& columns = decl.mColumns;
            found.assign(columns.size(), nullptr);
            first.resize(columns.size());
            for (size_t k = 0; k < columns.size(); ++k) {
                size_t j = 0;
                while (columns[j].first != columns[k].first) ++j;
                first[k] = j;
            }
        }
    };

    // One walk over the row's attributes finds every declared column (the
    // first attribute of its name), instead of a search per column; they
    // usually come in the declared order, so the next column is tried first.
    static void ReadRow(const TiXmlElement& e, const CTableDecl& decl, bool crypted,
                        CColumnLookup& lookup, Cells& cells, Rows& rows) {
        const auto& columns = decl.mColumns;
        const size_t n = columns.size();
        size_t next = 0;
        for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
            const std::string& attrName = a->NameTStr();
            size_t k = next;
            if (k >= n || columns[k].first != attrName) {
                k = 0;
                while (k < n && columns[k].first != attrName) ++k;
                if (k == n) continue;
            }
            next = k + 1;
            k = lookup.first[k];
            if (!lookup.found[k]) lookup.found[k] = &a->ValueStr();
        }
        const size_t first = cells.size();
        for (size_t k = 0; k < n; ++k) {
            const std::string* attr = lookup.found[lookup.first[k]];
            if (!attr) {
                cells.push_back(columns[k].second);
            } else if (crypted) {
                std::string& value = cells.emplace_back(*attr);
                UnscrambleBytes(value.data(), value.size());
                value.resize(std::char_traits<char>::length(value.c_str()));  // up to a zero byte
            } else {
                cells.push_back(*attr);
            }
        }
        for (size_t k = 0; k < n; ++k) lookup.found[k] = nullptr;
        CRow& row = rows.emplace_back();
        const TiXmlNode* child = e.FirstChild();
        if (child && child->ToText()) row.mText = child->ValueStr();
        row.mValues = CValues(cells.data() + first, n);
    }

    const std::map<std::string, CTableDecl>& mTables;
    Cells& mCells;
    Rows& mRows;
    std::map<std::string, std::pair<int32_t, int32_t>>& mIndex;
};

CXmlTable::CXmlTable() : mParser(std::make_unique<CParser>(mTables, mCells, mRows, mIndex)) {}

CXmlTable::~CXmlTable() = default;

void CXmlTable::AddTable(const std::string& name) {
    auto it = mTables.find(name);
    if (it == mTables.end()) mTables.emplace(name, CTableDecl{name, {}});
}

void CXmlTable::AddColumn(const std::string& table, const std::string& column,
                          const std::string& defaultValue) {
    AddTable(table);
    mTables[table].mColumns.emplace_back(column, defaultValue);
}

void CXmlTable::Load(const std::string& path) {
    if (mLoaded) Unload();
    LoadFile(path);
    mLoaded = true;
}

void CXmlTable::Unload() {
    mRows.clear();
    mCells.clear();
    mIndex.clear();
    mLoaded = false;
}

void CXmlTable::LoadFile(const std::string& path) {
    TiXmlDocument document;
    if (!platform::LoadXmlFile(document, path)) throw kLoadError;
    Parse(document);
}

void CXmlTable::Parse(const TiXmlDocument& document) { mParser->Parse(document); }

int CXmlTable::GetRowCount(const std::string& table) const {
    if (!mLoaded) return 0;
    auto it = mIndex.find(table);
    return it == mIndex.end() ? 0 : it->second.second;
}

const CXmlTable::CRow* CXmlTable::FindRow(const std::string& table, int index) const {
    if (!mLoaded || index < 0) return nullptr;
    auto it = mIndex.find(table);
    if (it == mIndex.end() || index >= it->second.second) return nullptr;
    return &mRows[static_cast<size_t>(it->second.first) + static_cast<size_t>(index)];
}

const CXmlTable::CRow& CXmlTable::GetRowData(const std::string& table, int index) const {
    // Lives until process exit, so callers may keep the reference.
    static const CRow* const kEmptyRow = new CRow();
    const CRow* row = FindRow(table, index);
    return row ? *row : *kEmptyRow;
}

int CXmlTable::ParseInt(const std::string& value) {
    const char* p = value.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long n = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n >= limit) {
            n = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -n : n);
}

void CXmlTable::ConvertValue(const std::string& value, int& out) { out = ParseInt(value); }

void CXmlTable::ConvertValue(const std::string& value, unsigned& out) {
    const long long n = ParseInt(value);
    out = static_cast<unsigned>(n < 0 ? -n : n);
}

void CXmlTable::ConvertValue(const std::string& value, float& out) {
    out = static_cast<float>(std::atof(value.c_str()));
}

void CXmlTable::ConvertValue(const std::string& value, double& out) { out = std::atof(value.c_str()); }

void CXmlTable::ConvertValue(const std::string& value, bool& out) { out = ParseInt(value) != 0; }

}  // namespace kv
