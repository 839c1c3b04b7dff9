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

// Writes `sheets` to `path`; false when the writer failed.
inline bool WriteXls(const std::string& path, const std::vector<Sheet>& sheets) {
    std::string json = "[";
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        json += (s ? ",[" : "[") + detail::JsonText(sheets[s].name) + ",[";
        for (std::size_t r = 0; r < sheets[s].rows.size(); ++r) {
            json += r ? ",[" : "[";
            const auto& row = sheets[s].rows[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c) json += ",";
                if (const auto* t = std::get_if<std::string>(&row[c]))
                    json += detail::JsonText(*t);
                else if (const auto* d = std::get_if<double>(&row[c]))
                    json += std::to_string(*d);
                else
                    json += "null";
            }
            json += "]";
        }
        json += "]]";
    }
    json += "]";
    const std::string data = path + ".json";
    const std::string script = path + ".py";
    {
        std::ofstream(data, std::ios::binary) << json;
        std::ofstream(script, std::ios::binary) << "import json, sys, xlwt\n"
                                                   "book = xlwt.Workbook(encoding='utf-8')\n"
                                                   "for name, rows in json.load(open(sys.argv[1], encoding='utf-8')):\n"
                                                   "    sheet = book.add_sheet(name)\n"
                                                   "    for r, row in enumerate(rows):\n"
                                                   "        for c, v in enumerate(row):\n"
                                                   "            if v is not None:\n"
                                                   "                sheet.write(r, c, v)\n"
                                                   "book.save(sys.argv[2])\n";
    }
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + data + "' '" + path + "'";
    const int rc = std::system(cmd.c_str());
    std::remove(data.c_str());
    std::remove(script.c_str());
    return rc == 0;
}

} // namespace hvtesting
