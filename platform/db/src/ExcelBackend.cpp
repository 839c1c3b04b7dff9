// Spreadsheet files (.xls, the binary workbook format): each worksheet is
// read once, when the file is opened, into a table named after the sheet
// with "$" appended ("[Sheet1$]"), and statements run on those tables.
// Spreadsheets are read-only here: a statement that would change one fails.
// The file is read in a child process (readWorkbookApart).
#include "Backend.h"

#include <freexl.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

std::vector<Table> readWorkbook(const std::string& name, bool header) {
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
    return tables;
}

// The tables travel from the reading process as length-prefixed records.
void put(std::string& out, std::uint64_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }
void put(std::string& out, const std::string& text) {
    put(out, static_cast<std::uint64_t>(text.size()));
    out += text;
}

std::string encode(const std::vector<Table>& tables) {
    std::string out;
    put(out, tables.size());
    for (const Table& t : tables) {
        put(out, t.name);
        put(out, t.columns.size());
        for (const std::string& c : t.columns) {
            put(out, c);
        }
        put(out, t.rows.size());
        for (const auto& row : t.rows) {
            for (const Value& v : row) {
                out += static_cast<char>(v.type());
                if (v.type() == Value::Type::Integer) {
                    put(out, static_cast<std::uint64_t>(v.toInt64()));
                } else if (v.type() == Value::Type::Double) {
                    const double d = v.toDouble();
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, &d, sizeof bits);
                    put(out, bits);
                } else if (v.type() != Value::Type::Null) {
                    put(out, v.toText());
                }
            }
        }
    }
    return out;
}

class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    std::uint64_t number() {
        std::uint64_t n = 0;
        need(sizeof n);
        std::memcpy(&n, in_.data() + at_, sizeof n);
        at_ += sizeof n;
        return n;
    }
    std::string text() {
        const std::uint64_t n = number();
        need(n);
        std::string s = in_.substr(at_, n);
        at_ += n;
        return s;
    }
    char byte() {
        need(1);
        return in_[at_++];
    }

private:
    void need(std::uint64_t n) const {
        if (n > in_.size() - at_) {
            throw notASpreadsheet();
        }
    }
    const std::string& in_;
    std::size_t at_ = 0;
};

std::vector<Table> decodeAll(const std::string& in) {
    Reader r(in);
    const std::uint64_t count = r.number();
    if (count > 0x10000) {
        throw notASpreadsheet();
    }
    std::vector<Table> tables;
    for (std::uint64_t i = 0; i < count; ++i) {
        Table t;
        t.name = r.text();
        const std::uint64_t columns = r.number();
        if (columns > 0x10000) {
            throw notASpreadsheet();
        }
        for (std::uint64_t c = 0; c < columns; ++c) {
            t.columns.push_back(r.text());
        }
        const std::uint64_t rows = r.number();
        for (std::uint64_t n = 0; n < rows; ++n) {
            std::vector<Value> row;
            row.reserve(columns);
            for (std::uint64_t c = 0; c < columns; ++c) {
                switch (static_cast<Value::Type>(r.byte())) {
                case Value::Type::Null: row.emplace_back(); break;
                case Value::Type::Integer: row.emplace_back(static_cast<long long>(r.number())); break;
                case Value::Type::Double: {
                    const std::uint64_t bits = r.number();
                    double d = 0;
                    std::memcpy(&d, &bits, sizeof d);
                    row.emplace_back(d);
                    break;
                }
                case Value::Type::Text: row.emplace_back(r.text()); break;
                default: throw notASpreadsheet();
                }
            }
            t.rows.push_back(std::move(row));
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

// The workbook is read in a child process: a damaged file that makes the
// reader crash or hang ends the child, never the caller (the engine with all
// its calls). The child has ten seconds.
std::vector<Table> readWorkbookApart(const std::string& name, bool header) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw DbError(kErrEngine, "Database engine error: no pipe for the spreadsheet reader", kSource);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw DbError(kErrEngine, "Database engine error: the spreadsheet reader did not start", kSource);
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(10);
        int code = 0;
        std::string out;
        try {
            out = encode(readWorkbook(name, header));
        } catch (...) {
            code = 1;
        }
        for (std::size_t at = 0; code == 0 && at < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0) {
                code = 1;
            } else {
                at += static_cast<std::size_t>(n);
            }
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string in;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            in.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw notASpreadsheet();
    }
    return decodeAll(in);
}

} // namespace

std::unique_ptr<Connection> openSpreadsheet(const std::string& name, const std::string& connect) {
    const std::string hdr = upperCase(connectAttribute(connect, "HDR"));
    const bool header = hdr.empty() || hdr == "YES";
    return openReadOnlyTables(name, readWorkbookApart(name, header));
}

} // namespace hvdb::detail
