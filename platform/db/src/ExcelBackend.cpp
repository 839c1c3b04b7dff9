// Spreadsheet files (.xls, the binary workbook format): each worksheet is
// read once, when the file is opened, into a table named after the sheet
// with "$" appended ("[Sheet1$]"), and statements run on those tables.
// Spreadsheets are read-only here: a statement that would change one fails.
#include "Backend.h"

#include <freexl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace hvdb::detail {

namespace {

const char* const kSource = "DAO.Database";

// freexl wants its handle closed even when opening failed.
struct Workbook {
    const void* handle = nullptr;
    ~Workbook() {
        if (handle) {
            freexl_close(handle);
        }
    }
};

std::string upperCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

DbError notASpreadsheet() {
    return DbError(kErrExternalTableFormat, "External table is not in the expected format.", kSource);
}

Value cellValue(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT: return Value(static_cast<long long>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: return Value(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return Value(std::string(cell.value.text_value ? cell.value.text_value : ""));
    default: break;
    }
    return Value();
}

// One sheet as a table. With a header row the first row names the columns
// (a blank or repeated name becomes F<n>); without, the columns are F1, F2, ...
Table readSheet(const void* handle, unsigned short index, bool header) {
    const char* name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
        freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        throw notASpreadsheet();
    }
    Table t;
    t.name = std::string(name ? name : "") + "$";
    for (unsigned short c = 0; c < columns; ++c) {
        t.columns.push_back("F" + std::to_string(c + 1));
    }
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<Value> row;
        row.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                throw notASpreadsheet();
            }
            row.push_back(cellValue(cell));
        }
        if (header && r == 0) {
            for (unsigned short c = 0; c < columns; ++c) {
                const std::string n = row[c].toText();
                bool taken = n.empty();
                for (unsigned short before = 0; before < c && !taken; ++before) {
                    taken = upperCase(t.columns[before]) == upperCase(n);
                }
                if (!taken) {
                    t.columns[c] = n;
                }
            }
            continue;
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

} // namespace

std::unique_ptr<Connection> openSpreadsheet(const std::string& name, const std::string& connect) {
    const std::string hdr = upperCase(connectAttribute(connect, "HDR"));
    const bool header = hdr.empty() || hdr == "YES";
    Workbook book;
    if (freexl_open(name.c_str(), &book.handle) != FREEXL_OK) {
        throw notASpreadsheet();
    }
    unsigned int password = 0;
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK ||
        password == FREEXL_BIFF_OBFUSCATED ||
        freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        throw notASpreadsheet();
    }
    std::vector<Table> tables;
    for (unsigned int i = 0; i < sheets && i <= 0xffff; ++i) {
        tables.push_back(readSheet(book.handle, static_cast<unsigned short>(i), header));
    }
    return openReadOnlyTables(name, tables);
}

} // namespace hvdb::detail
