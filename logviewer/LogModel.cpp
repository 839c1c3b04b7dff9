#include <logviewer/LogModel.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <hvbase/Utf8.h>

namespace logviewer {

using hvbase::IsUtf8;

QString ShowText(std::string_view b) {
    const auto n = static_cast<qsizetype>(b.size());
    return IsUtf8(b) ? QString::fromUtf8(b.data(), n) : QString::fromLatin1(b.data(), n);
}

std::string DecodeLogValue(std::string_view value) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&opensquarebracket;", '['},
        {"&closesquarebracket;", ']'},
        {"&opencurlybracket;", '{'},
        {"&closecurlybracket;", '}'},
    };
    if (value.find('&') == std::string_view::npos) return std::string(value);
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        bool decoded = false;
        for (const auto& [entity, c] : kEntities)
            if (value.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                decoded = true;
                break;
            }
        if (!decoded) out += value[i++];
    }
    return out;
}

namespace {

// A text as shown: decoded when asked, and cut after kMaxShownValue
// characters (not in the middle of a UTF-8 character) with "..." added.
std::string Shown(std::string_view text, bool decode) {
    // Entities are at most 20 characters: a cut of the raw text this much
    // longer decodes the shown part whole.
    constexpr std::size_t kEntitySlack = 20;
    const std::string_view head = text.substr(0, kMaxShownValue + kEntitySlack);
    std::string out = decode ? DecodeLogValue(head) : std::string(head);
    if (head.size() == text.size() && out.size() <= kMaxShownValue) return out;
    std::size_t cut = std::min(out.size(), kMaxShownValue);
    while (cut > 0 && cut < out.size() && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    return out + "...";
}

} // namespace

std::string ShownValue(std::string_view value) { return Shown(value, true); }

std::string GetRvValueFromList(std::string_view name, std::string_view line) {
    const std::string key = "[" + std::string(name) + "]";
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return "";
    const std::size_t open = line.find('{', at);
    if (open == std::string_view::npos) return "";
    const std::size_t close = line.find('}', open);
    if (close == std::string_view::npos) return "";
    return ShownValue(line.substr(open + 1, close - open - 1));
}

std::vector<std::pair<std::string, std::string>> CallVariables(std::string_view line) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = std::string_view::npos;
    for (const char* name : {"$RV_CIDNUMBER", "$RV_CALLEDNUMBER", "$RV_CIDNAME"}) {
        at = line.find(name);
        if (at != std::string_view::npos) break;
    }
    if (at == std::string_view::npos) return out;
    std::size_t start = line.find('[', at);
    while (start != std::string_view::npos) {
        const std::size_t nameEnd = line.find(']', start);
        if (nameEnd == std::string_view::npos) break;
        const std::size_t open = line.find('{', nameEnd);
        if (open == std::string_view::npos) break;
        const std::size_t close = line.find('}', open);
        if (close == std::string_view::npos) break;
        out.emplace_back(Shown(line.substr(start + 1, nameEnd - start - 1), false),
                         ShownValue(line.substr(open + 1, close - open - 1)));
        start = line.find('[', close);
    }
    return out;
}

LogModel::~LogModel() { Unmap(); }

void LogModel::Unmap() {
    if (map_) ::munmap(const_cast<char*>(map_), mapSize_);
    if (fd_ >= 0) ::close(fd_);
    map_ = nullptr;
    mapSize_ = 0;
    fd_ = -1;
}

bool LogModel::Load(const std::string& fsPath) {
    // Opened for reading only and mapped, not copied: a large log opens
    // without copying its bytes. The engine only appends to a log (and
    // rotates it by renaming), so the mapped part stays as it was read; what
    // is appended later is not shown until the log is opened again.
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const char* map = nullptr;
    if (size > 0) {
        void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (m == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        map = static_cast<const char*>(m);
    }

    // Only every kBlock-th line start is kept: a log of tiny lines (bare
    // line feeds) takes an index a small part of its size, and a row's line
    // is found from its block's start.
    // A list view keeps a record for each of its rows: beyond kMaxRows lines
    // the rest of the log is counted, not listed.
    std::vector<std::size_t> blocks;
    std::size_t rows = 0, leftOut = 0;
    for (std::size_t start = 0; start < size;) {
        if (rows == kMaxRows) {
            ++leftOut;
        } else {
            if (rows % kBlock == 0) blocks.push_back(start);
            ++rows;
        }
        const void* nl = std::memchr(map + start, '\n', size - start);
        start = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - map) + 1 : size;
    }
    beginResetModel();
    Unmap();
    fd_ = fd;
    map_ = map;
    mapSize_ = size;
    blocks_ = std::move(blocks);
    rows_ = rows;
    leftOut_ = leftOut;
    lastRow_ = -1;
    endResetModel();
    return true;
}

bool LogModel::Intact() const {
    // A log cut shorter by another program (never the engine) would fault
    // on the pages it lost: such rows read as empty instead.
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && static_cast<std::size_t>(st.st_size) >= mapSize_;
}

std::string_view LogModel::Line(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_ || !Intact()) return {};
    const auto r = static_cast<std::size_t>(row);
    // From the row asked last when this one is at or after it in its block
    // (a view asks for its rows in turn), else from the block's start.
    std::size_t at = 0, start = 0;
    if (lastRow_ >= 0 && static_cast<std::size_t>(lastRow_) <= r &&
        static_cast<std::size_t>(lastRow_) / kBlock == r / kBlock) {
        at = static_cast<std::size_t>(lastRow_);
        start = lastStart_;
    } else {
        at = r / kBlock * kBlock;
        start = blocks_[r / kBlock];
    }
    auto endOf = [&](std::size_t from) {
        const void* nl = std::memchr(map_ + from, '\n', mapSize_ - from);
        return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - map_) : mapSize_;
    };
    for (; at < r; ++at) start = endOf(start) + 1;
    lastRow_ = row;
    lastStart_ = start;
    std::size_t len = endOf(start) - start;
    if (len > 0 && map_[start + len - 1] == '\r') --len;
    return std::string_view(map_ + start, len);
}

std::string LogModel::Cell(int row, int column) const {
    const std::string_view line = Line(row);
    switch (column) {
    case kTime: return GetRvValueFromList("$RV_STARTTIME", line);
    case kCaller: {
        const std::string name = GetRvValueFromList("$RV_CIDNAME", line);
        const std::string number = GetRvValueFromList("$RV_CIDNUMBER", line);
        if (!name.empty() && !number.empty()) return name + "," + number;
        return name.empty() ? number : name;
    }
    case kDnis: return GetRvValueFromList("$RV_DNIS", line);
    default: return "";
    }
}

int LogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_); }

int LogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return ShowText(Cell(index.row(), index.column()));
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case kTime: return QStringLiteral("Date, Time");
    case kCaller: return QStringLiteral("Caller Details");
    case kDnis: return QStringLiteral("Dnis");
    default: return {};
    }
}

} // namespace logviewer
