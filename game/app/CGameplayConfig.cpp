#include "game/app/CGameplayConfig.h"

#include <tinyxml.h>

#include <cstring>
#include <stdexcept>

#include "framework/data/CXmlTable.h"
#include "platform/XmlFile.h"

namespace tg {

namespace {

// Names of the XML Spreadsheet format (local names in its namespace).
const char kSpreadsheetNamespace[] = "urn:schemas-microsoft-com:office:spreadsheet";
const char kWorkbook[] = "Workbook";
const char kWorksheet[] = "Worksheet";
const char kTable[] = "Table";
const char kRow[] = "Row";
const char kCell[] = "Cell";
const char kData[] = "Data";
const char kIndex[] = "Index";
const char kMergeAcross[] = "MergeAcross";
// The prefix Excel uses; hand-written sheets often leave it undeclared.
const char kUsualPrefix[] = "ss";

const char kLoadError[] = "Unable to load XML document into the parser";
const char kNoWorkbookError[] = "Unable to locate 'Workbook' XML node";
const char kNoWorksheetError[] = "Unable to locate 'Worksheet' XML node";
const char kNoTableError[] = "Unable to locate 'Table' XML node";

// Splits "prefix:local"; the prefix is empty for a plain name.
void SplitName(const char* name, std::string& prefix, std::string& local) {
    const char* colon = std::strchr(name, ':');
    if (!colon) {
        prefix.clear();
        local = name;
        return;
    }
    prefix.assign(name, colon);
    local = colon + 1;
}

// The namespace that `prefix` ("" for the default one) stands for at the
// element, from the nearest declaration on it or its ancestors. False when
// nothing declares it; an empty namespace (xmlns="") means none.
bool LookUpNamespace(const TiXmlElement& element, const std::string& prefix, std::string& uri) {
    const std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    for (const TiXmlNode* node = &element; node; node = node->Parent()) {
        const TiXmlElement* ancestor = node->ToElement();
        if (!ancestor) break;
        if (const char* value = ancestor->Attribute(declaration.c_str())) {
            uri = value;
            return true;
        }
    }
    return false;
}

// Whether a name with this prefix, on this element, is in the spreadsheet
// namespace. Files written without any declaration were read by plain name
// before, so a name in no namespace and the undeclared "ss" prefix count too.
bool InSpreadsheetNamespace(const TiXmlElement& element, const std::string& prefix, bool isAttribute) {
    if (prefix.empty() && isAttribute) return false;  // unprefixed attributes belong to no namespace
    std::string uri;
    if (!LookUpNamespace(element, prefix, uri)) return prefix.empty() || prefix == kUsualPrefix;
    return uri == kSpreadsheetNamespace || (prefix.empty() && uri.empty());
}

bool IsSpreadsheetElement(const TiXmlElement& element, const char* local) {
    std::string prefix, name;
    SplitName(element.Value(), prefix, name);
    return name == local && InSpreadsheetNamespace(element, prefix, false);
}

const TiXmlElement* FirstChild(const TiXmlNode& parent, const char* local) {
    for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
        if (IsSpreadsheetElement(*child, local)) return child;
    return nullptr;
}

const TiXmlElement* NextSibling(const TiXmlElement& element, const char* local) {
    for (const TiXmlElement* next = element.NextSiblingElement(); next; next = next->NextSiblingElement())
        if (IsSpreadsheetElement(*next, local)) return next;
    return nullptr;
}

// The value of the element's spreadsheet attribute `local`, or null.
const char* SpreadsheetAttribute(const TiXmlElement& element, const char* local) {
    std::string prefix, name;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        SplitName(a->Name(), prefix, name);
        if (name == local && InSpreadsheetNamespace(element, prefix, true)) return a->Value();
    }
    return nullptr;
}

// All text inside the element: a plain value is its one text node, a rich
// text value (HTML markup inside Data) is the text of its runs.
void AppendText(const TiXmlNode& node, std::string& text) {
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* run = child->ToText())
            text += run->Value();
        else if (child->ToElement())
            AppendText(*child, text);
    }
}

void ReadRow(const TiXmlElement& row, int columns, std::vector<std::string>& cells) {
    long long column = 0;
    for (const TiXmlElement* cell = FirstChild(row, kCell); cell && column < columns;
         cell = NextSibling(*cell, kCell)) {
        // Columns count from 1; anything below names no column, so the cell
        // stays where it would be without the attribute.
        if (const char* index = SpreadsheetAttribute(*cell, kIndex)) {
            const int number = kv::CXmlTable::ParseInt(index);
            if (number >= 1) column = number - 1;
        }
        if (column >= columns) break;
        if (const TiXmlElement* data = FirstChild(*cell, kData)) {
            std::string text;
            AppendText(*data, text);
            if (!text.empty()) cells[static_cast<size_t>(column)] = std::move(text);
        }
        // A merged cell covers the columns to its right, which stay empty.
        long long span = 1;
        if (const char* merge = SpreadsheetAttribute(*cell, kMergeAcross)) {
            const int extra = kv::CXmlTable::ParseInt(merge);
            if (extra > 0) span += extra;
        }
        column += span;
    }
}

}  // namespace

const std::string& CGameplayConfig::CConfig::GetParameter(int j) const {
    if (j < 0 || static_cast<size_t>(j) >= mCells.size()) throw std::out_of_range("invalid vector<T> subscript");
    return mCells[static_cast<size_t>(j)];
}

CGameplayConfig::CGameplayConfig(int columns) : mColumns(columns) {
    if (columns < 0 || columns > kMaxColumns)
        throw std::out_of_range("CGameplayConfig: a sheet has 0 to " + std::to_string(kMaxColumns) +
                                " columns, not " + std::to_string(columns));
}

void CGameplayConfig::LoadConfig(const std::string& path) {
    TiXmlDocument document;
    if (!platform::LoadXmlFile(document, path)) throw kLoadError;
    const TiXmlElement* workbook = FirstChild(document, kWorkbook);
    if (!workbook) throw kNoWorkbookError;
    const TiXmlElement* worksheet = FirstChild(*workbook, kWorksheet);
    if (!worksheet) throw kNoWorksheetError;
    const TiXmlElement* table = FirstChild(*worksheet, kTable);
    if (!table) throw kNoTableError;

    mRows.clear();
    const TiXmlElement* header = FirstChild(*table, kRow);
    for (const TiXmlElement* row = header ? NextSibling(*header, kRow) : nullptr; row;
         row = NextSibling(*row, kRow)) {
        std::vector<std::string> cells(static_cast<size_t>(mColumns));
        ReadRow(*row, mColumns, cells);
        mRows.emplace_back(std::move(cells));
    }

    // A value runs down its column until the next cell that has one.
    for (size_t r = 1; r < mRows.size(); ++r) {
        std::vector<std::string>& cells = mRows[r].mCells;
        const std::vector<std::string>& above = mRows[r - 1].mCells;
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c].empty()) cells[c] = above[c];
    }
}

CGameplayConfig::CConfig& CGameplayConfig::GetConfig(int i) {
    if (i < 0) throw std::out_of_range("CGameplayConfig::GetConfig: there is no row " + std::to_string(i));
    const size_t index = static_cast<size_t>(i);
    if (index >= mRows.size()) {
        const long long cells = (static_cast<long long>(index) + 1) * (mColumns > 0 ? mColumns : 1);
        if (cells > kMaxGrownCells)
            throw std::out_of_range("CGameplayConfig::GetConfig: row " + std::to_string(i) +
                                    " is too far beyond the sheet");
        while (mRows.size() <= index) mRows.emplace_back(std::vector<std::string>(static_cast<size_t>(mColumns)));
    }
    return mRows[index];
}

}  // namespace tg
