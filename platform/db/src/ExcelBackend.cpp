// Spreadsheet files (.xls, the binary workbook format): each worksheet is a
// table named after the sheet with "$" appended ("[Sheet1$]"), and
// statements run on those tables. Spreadsheets are read-only here: a
// statement that would change one fails.
//
// The file is read, and every statement run, in a child process within the
// reader's bounds (ten seconds, a gigabyte more than the caller holds): a
// damaged or outsized file that makes the reader crash, hang or grow ends the
// child, never the caller (the engine with all its calls), and what the
// reading takes is given back when the child ends. Only the cells that exist
// travel and become values; empty rows stay empty. The caller keeps the
// tables' columns only, to check its statements, and waits for the child
// with its wait hook running (SetWaitHook), so that its event loop goes on.
#include "Backend.h"

#include <freexl.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hvdb::detail {

namespace {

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
    return DbError(kErrExternalTableFormat, "External table is not in the expected format.", kDatabaseSource);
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

// One sheet: its size and the cells that exist, row by row.
struct Cell {
    unsigned int row;
    unsigned short column;
    Value value;
};
struct SheetCells {
    std::string name;
    unsigned int rows = 0;
    unsigned short columns = 0;
    std::vector<Cell> cells;
};

SheetCells readSheet(const void* handle, unsigned short index) {
    const char* name = nullptr;
    SheetCells sheet;
    if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
        freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &sheet.rows, &sheet.columns) != FREEXL_OK) {
        throw notASpreadsheet();
    }
    sheet.name = std::string(name ? name : "") + "$";
    for (unsigned int r = 0; r < sheet.rows; ++r) {
        for (unsigned short c = 0; c < sheet.columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                throw notASpreadsheet();
            }
            if (cell.type != FREEXL_CELL_NULL) {
                sheet.cells.push_back({r, c, cellValue(cell)});
            }
        }
    }
    return sheet;
}

std::vector<SheetCells> readWorkbook(const std::string& name) {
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
    std::vector<SheetCells> out;
    for (unsigned int i = 0; i < sheets && i <= 0xffff; ++i) {
        out.push_back(readSheet(book.handle, static_cast<unsigned short>(i)));
    }
    return out;
}

// A sheet as a table. With a header row the first row names the columns
// (a blank or repeated name becomes F<n>); without, the columns are F1, F2,
// ... A row holds its values up to its last cell (none for an empty row):
// the columns after it are empty. `withRows` false leaves the rows out.
Table tableOf(const SheetCells& sheet, bool header, bool withRows) {
    Table t;
    t.name = sheet.name;
    for (unsigned short c = 0; c < sheet.columns; ++c) {
        t.columns.push_back("F" + std::to_string(c + 1));
    }
    const unsigned int first = header && sheet.rows > 0 ? 1 : 0;
    if (withRows) {
        t.rows.resize(sheet.rows - first);
    }
    for (const Cell& cell : sheet.cells) {
        if (cell.row < first) {
            const std::string n = cell.value.toText();
            bool taken = n.empty();
            for (unsigned short before = 0; before < cell.column && !taken; ++before) {
                taken = upperCase(t.columns[before]) == upperCase(n);
            }
            if (!taken) {
                t.columns[cell.column] = n;
            }
        } else if (withRows) {
            std::vector<Value>& row = t.rows[cell.row - first];
            row.resize(cell.column + 1u);
            row[cell.column] = cell.value;
        }
    }
    return t;
}

std::vector<Table> tablesOf(const std::vector<SheetCells>& sheets, bool header, bool withRows) {
    std::vector<Table> out;
    for (const SheetCells& s : sheets) {
        out.push_back(tableOf(s, header, withRows));
    }
    return out;
}

// What travels from the child: length-prefixed records.
void put(std::string& out, std::uint64_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }
void put(std::string& out, const std::string& text) {
    put(out, static_cast<std::uint64_t>(text.size()));
    out += text;
}
void put(std::string& out, const Value& v) {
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
    Value value() {
        switch (static_cast<Value::Type>(byte())) {
        case Value::Type::Null: return Value();
        case Value::Type::Integer: return Value(static_cast<long long>(number()));
        case Value::Type::Double: {
            const std::uint64_t bits = number();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return Value(d);
        }
        case Value::Type::Text: return Value(text());
        case Value::Type::Blob: return Value(Blob{text()});
        }
        throw notASpreadsheet();
    }
    // A count of items of at least `each` bytes that the rest can hold.
    std::uint64_t count(std::uint64_t each) {
        const std::uint64_t n = number();
        if (n > (in_.size() - at_) / each) {
            throw notASpreadsheet();
        }
        return n;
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

// The tables' names and columns.
std::string encodeSchema(const std::vector<Table>& tables) {
    std::string out;
    put(out, tables.size());
    for (const Table& t : tables) {
        put(out, t.name);
        put(out, t.columns.size());
        for (const std::string& c : t.columns) {
            put(out, c);
        }
    }
    return out;
}

std::vector<Table> decodeSchema(const std::string& in) {
    Reader r(in);
    std::vector<Table> tables(r.count(16));
    for (Table& t : tables) {
        t.name = r.text();
        t.columns.resize(r.count(8));
        for (std::string& c : t.columns) {
            c = r.text();
        }
    }
    return tables;
}

// A statement's rows: no more values than the caller is given (the child
// stops at that many).
constexpr std::uint64_t kMaxResultCells = 2'000'000;

std::string encodeSnapshot(const Snapshot& snap) {
    std::string out;
    put(out, snap.names.size());
    for (const std::string& n : snap.names) {
        put(out, n);
    }
    put(out, snap.rows.size());
    for (const auto& row : snap.rows) {
        for (const Value& v : row) {
            put(out, v);
        }
    }
    return out;
}

Snapshot decodeSnapshot(const std::string& in) {
    Reader r(in);
    Snapshot snap;
    snap.names.resize(r.count(8));
    for (std::string& n : snap.names) {
        n = r.text();
    }
    const std::uint64_t rows = r.count(std::max<std::uint64_t>(1, snap.names.size()));
    snap.rows.resize(rows);
    for (auto& row : snap.rows) {
        row.reserve(snap.names.size());
        for (std::size_t c = 0; c < snap.names.size(); ++c) {
            row.push_back(r.value());
        }
    }
    return snap;
}

// The caller's wait hook and the thread it runs on.
std::mutex g_hookMutex;
std::function<void()> g_hook;
std::thread::id g_hookThread;

void runHook() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (!g_hook || g_hookThread != std::this_thread::get_id()) {
            return;
        }
        hook = g_hook;
    }
    hook();
}

// The child's bounds: the fatal signals back to their default (a crash
// writes none of the caller's buffered trace lines), thirty seconds of the
// processor (a loaded machine's waits for one do not count, but its busy
// caches and page tables do: a sheet of 65536 rows by 256 columns takes some
// eight seconds of it on a quiet one; a sanitized build, five times slower,
// gets fifty), a minute in all for a
// child that waits on its file, and a gigabyte of data more than the caller
// held at the fork.
void enterChildBounds() {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM, SIGTERM, SIGPIPE, SIGXCPU}) {
        ::signal(sig, SIG_DFL);
    }
    // First: what follows allocates, which a lock another thread of the
    // caller held at the fork could stop.
    ::alarm(60);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr rlim_t kCpuSeconds = 50;
#else
    constexpr rlim_t kCpuSeconds = 30;
#endif
    rlimit cpu{};
    cpu.rlim_cur = kCpuSeconds;
    cpu.rlim_max = kCpuSeconds + 1;
    ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    rlimit data{};
    if (::getrlimit(RLIMIT_DATA, &data) == 0) {
        std::ifstream status("/proc/self/status");
        unsigned long long kb = 0;
        for (std::string l; std::getline(status, l);) {
            if (l.rfind("VmData:", 0) == 0) {
                kb = std::strtoull(l.c_str() + 7, nullptr, 10);
            }
        }
        const rlim_t bound = static_cast<rlim_t>(kb * 1024 + (1ull << 30));
        if (kb > 0 && (data.rlim_max == RLIM_INFINITY || bound < data.rlim_max)) {
            data.rlim_cur = bound;
            ::setrlimit(RLIMIT_DATA, &data);
        }
    }
#endif
}

void writeAll(int fd, const std::string& out, int& code) {
    for (std::size_t at = 0; code == 0 && at < out.size();) {
        const ssize_t n = ::write(fd, out.data() + at, out.size() - at);
        if (n <= 0) {
            code = 1;
        } else {
            at += static_cast<std::size_t>(n);
        }
    }
}

// The child's answer: 0 then the work's text, or 1 then a DbError (number,
// description, source).
enum : char { kAnswered = 0, kRefused = 1 };

std::string readAllWaiting(int fd) {
    std::string in;
    char buf[65536];
    runHook();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready == 0) {
            runHook();
            continue;
        }
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return in;
}

// Runs `work` in a child within the reader's bounds and gives back its text;
// a DbError it raised is raised here; `ended` is raised when the child
// crashed, ran out of its bounds or could not answer.
std::string runApart(const std::function<std::string()>& work, const std::function<DbError()>& ended) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw DbError(kErrEngine, "Database engine error: no pipe for the spreadsheet reader", kDatabaseSource);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw DbError(kErrEngine, "Database engine error: the spreadsheet reader did not start", kDatabaseSource);
    }
    if (pid == 0) {
        ::close(fds[0]);
        enterChildBounds();
        int code = 0;
        std::string out;
        try {
            out = std::string(1, kAnswered) + work();
        } catch (const DbError& e) {
            out = std::string(1, kRefused);
            put(out, static_cast<std::uint64_t>(e.number()));
            put(out, e.description());
            put(out, e.source());
        } catch (...) {
            code = 1;
        }
        writeAll(fds[1], out, code);
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string in = readAllWaiting(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.empty()) {
        throw ended();
    }
    if (in[0] == kRefused) {
        const std::string rest = in.substr(1);
        Reader r(rest);
        const auto number = static_cast<long>(r.number());
        const std::string description = r.text();
        throw DbError(number, description, r.text());
    }
    return in.substr(1);
}

DbError queryEnded() {
    return DbError(kErrEngine,
                   "Database engine error: the spreadsheet reader stopped (30 s or its memory exceeded, or a "
                   "damaged file)",
                   kDatabaseSource);
}

class SpreadsheetConnection;

class SpreadsheetStatement : public Statement {
public:
    SpreadsheetStatement(const SpreadsheetConnection& book, std::string sql, std::unique_ptr<Statement> checked)
        : book_(book), sql_(std::move(sql)), checked_(std::move(checked)) {}
    int parameterCount() const override { return checked_->parameterCount(); }
    long execute(const std::vector<Value>& params) override;
    Snapshot query(const std::vector<Value>& params) override;
    void close() override { checked_->close(); }

private:
    const SpreadsheetConnection& book_;
    std::string sql_;
    std::unique_ptr<Statement> checked_; // on the tables' columns, without rows
};

// The workbook's tables without their rows check each statement here; the
// child runs it on the whole workbook.
class SpreadsheetConnection : public Connection {
public:
    SpreadsheetConnection(std::string name, bool header)
        : name_(std::move(name)), header_(header),
          schema_(openReadOnlyTables(
              name_,
              decodeSchema(runApart([this] { return encodeSchema(tablesOf(readWorkbook(name_), header_, false)); },
                                    [] { return notASpreadsheet(); })))) {}
    bool isOdbc() const override { return false; }
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<SpreadsheetStatement>(*this, sql, schema_->prepare(sql));
    }
    std::vector<std::string> tableNames() override { return schema_->tableNames(); }
    void close() override { schema_->close(); }

    // The statement run on the whole workbook in a child.
    Snapshot run(const std::string& sql, const std::vector<Value>& params, bool rows) const {
        return decodeSnapshot(runApart(
            [&] {
                const auto tables =
                    openReadOnlyTables(name_, tablesOf(readWorkbook(name_), header_, true), kMaxResultCells);
                const auto st = tables->prepare(sql);
                if (rows) {
                    return encodeSnapshot(st->query(params));
                }
                st->execute(params);
                return encodeSnapshot({});
            },
            queryEnded));
    }

private:
    std::string name_;
    bool header_;
    std::unique_ptr<Connection> schema_;
};

long SpreadsheetStatement::execute(const std::vector<Value>& params) {
    book_.run(sql_, params, false);
    return 0;
}

Snapshot SpreadsheetStatement::query(const std::vector<Value>& params) { return book_.run(sql_, params, true); }

} // namespace

std::unique_ptr<Connection> openSpreadsheet(const std::string& name, const std::string& connect) {
    const std::string hdr = upperCase(connectAttribute(connect, "HDR"));
    const bool header = hdr.empty() || hdr == "YES";
    return std::make_unique<SpreadsheetConnection>(name, header);
}

} // namespace hvdb::detail

namespace hvdb {

void SetWaitHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(detail::g_hookMutex);
    detail::g_hook = std::move(hook);
    detail::g_hookThread = std::this_thread::get_id();
}

} // namespace hvdb
