// Spreadsheet files (.xls) made by a test, written by Debian's python3-xlwt
// through the system's own /usr/bin/python3.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace hvtesting {

// An empty cell, a text or a number.
using SheetCell = std::variant<std::monostate, std::string, double>;

struct Sheet {
    std::string name;
    std::vector<std::vector<SheetCell>> rows;
};

namespace detail {

inline std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace detail

// One cell of a sheet given by its place (row and column from 0).
struct PlacedCell {
    unsigned row = 0, column = 0;
    SheetCell value;
};
// A sheet given by its cells only (a sparse one).
struct SparseSheet {
    std::string name;
    std::vector<PlacedCell> cells;
};

// Writes `sheets` to `path`; false when the writer failed.
inline bool WriteSparseXls(const std::string& path, const std::vector<SparseSheet>& sheets) {
    std::string json = "[";
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        json += (s ? ",[" : "[") + detail::JsonText(sheets[s].name) + ",[";
        for (std::size_t i = 0; i < sheets[s].cells.size(); ++i) {
            const PlacedCell& cell = sheets[s].cells[i];
            json += (i ? ",[" : "[") + std::to_string(cell.row) + "," + std::to_string(cell.column) + ",";
            if (const auto* t = std::get_if<std::string>(&cell.value))
                json += detail::JsonText(*t);
            else if (const auto* d = std::get_if<double>(&cell.value))
                json += std::to_string(*d);
            else
                json += "null";
            json += "]";
        }
        json += "]]";
    }
    json += "]";
    const std::string data = path + ".json";
    const std::string script = path + ".py";
    {
        std::ofstream(data, std::ios::binary) << json;
        std::ofstream(script, std::ios::binary)
            << "import json, sys, xlwt\n"
               "book = xlwt.Workbook(encoding='utf-8')\n"
               "for name, cells in json.load(open(sys.argv[1], encoding='utf-8')):\n"
               "    sheet = book.add_sheet(name)\n"
               "    for r, c, v in cells:\n"
               "        if v is not None:\n"
               "            sheet.write(r, c, v)\n"
               "book.save(sys.argv[2])\n";
    }
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + data + "' '" + path + "'";
    const int rc = std::system(cmd.c_str());
    std::remove(data.c_str());
    std::remove(script.c_str());
    return rc == 0;
}

// Writes `sheets` (row by row) to `path`; false when the writer failed.
inline bool WriteXls(const std::string& path, const std::vector<Sheet>& sheets) {
    std::vector<SparseSheet> sparse;
    for (const Sheet& sheet : sheets) {
        SparseSheet& s = sparse.emplace_back();
        s.name = sheet.name;
        for (std::size_t r = 0; r < sheet.rows.size(); ++r)
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c)
                if (!std::holds_alternative<std::monostate>(sheet.rows[r][c]))
                    s.cells.push_back({static_cast<unsigned>(r), static_cast<unsigned>(c), sheet.rows[r][c]});
    }
    return WriteSparseXls(path, sparse);
}

} // namespace hvtesting
