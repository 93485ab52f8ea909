#pragma once
#include <deque>
#include <string>
#include <vector>

namespace tg {

// Gameplay parameters from a spreadsheet in Excel's XML Spreadsheet format:
// the first worksheet's rows after the header, each cut or padded to a fixed
// number of text cells; an empty cell takes the value of the same cell in the
// row above. Scripts create and own these objects.
class CGameplayConfig {
public:
    // One row of the sheet.
    class CConfig {
    public:
        CConfig() = default;
        explicit CConfig(std::vector<std::string> cells) : mCells(std::move(cells)) {}

        // Cell j; throws std::out_of_range "invalid vector<T> subscript" when
        // j is negative or not below the number of cells.
        const std::string& GetParameter(int j) const;
        int GetParameterCount() const { return static_cast<int>(mCells.size()); }

    private:
        friend class CGameplayConfig;
        std::vector<std::string> mCells;
    };

    // The widest row accepted; wider ones would only be hostile or a typo.
    static constexpr int kMaxColumns = 16384;
    // GetConfig grows the sheet to at most this many cells in all.
    static constexpr long long kMaxGrownCells = 1 << 20;

    // No rows. Throws std::out_of_range for a negative column count or one
    // above kMaxColumns.
    explicit CGameplayConfig(int columns);

    // Reads the file's first worksheet, replacing every row. Elements and
    // attributes are matched by local name in the spreadsheet namespace
    // ("urn:schemas-microsoft-com:office:spreadsheet") under whatever prefix
    // the file declares; names in no namespace (hand-written files without
    // declarations, "ss:Index" with an undeclared "ss") count as well. Throws
    // a plain C string, keeping the rows loaded before, when the file cannot
    // be parsed or has no Workbook, Worksheet or Table:
    //   "Unable to load XML document into the parser"
    //   "Unable to locate 'Workbook' XML node" (also 'Worksheet', 'Table')
    void LoadConfig(const std::string& path);

    int EnumConfigs() const { return static_cast<int>(mRows.size()); }

    // Row i; when it does not exist yet, empty rows are appended up to it.
    // Throws std::out_of_range for a negative i and for an i that would grow
    // the sheet beyond kMaxGrownCells. References stay valid while rows are
    // appended; Clear and LoadConfig end them.
    CConfig& GetConfig(int i);

    void Clear() { mRows.clear(); }

    int GetColumnCount() const { return mColumns; }

private:
    std::deque<CConfig> mRows;
    int mColumns;
};

}  // namespace tg
