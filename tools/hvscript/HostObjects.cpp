#include <hvscript/HostObjects.h>

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <unordered_map>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/Prompts.h>
#include <hvwin/Disk.h>
#include <hvwin/Process.h>
#include <vbrt/Strings.h>
#include <vbscript/Dictionary.h>

extern char** environ;

namespace hvscript {

namespace fs = std::filesystem;

bool Has(const ArgList& a, size_t i) { return i < a.size() && a[i]->type() != vbscript::vbError; }

void Need(const ArgList& a, size_t min, size_t max) {
    if (a.size() < min || a.size() > max) vbscript::Raise(450);
}

std::string StrArg(const ArgList& a, size_t i) { return Has(a, i) ? vbscript::ToString(*a[i]) : std::string(); }

int32_t LongArg(const ArgList& a, size_t i, int32_t dflt) { return Has(a, i) ? vbscript::ToLong(*a[i]) : dflt; }

bool BoolArg(const ArgList& a, size_t i, bool dflt) { return Has(a, i) ? vbscript::ToBool(*a[i]) : dflt; }

namespace {

bool Is(const MemberName& n, const char* lower) { return n.lower == lower; }

[[noreturn]] void Fail(int number, const std::string& what = {}) {
    if (what.empty()) vbscript::Raise(number);
    throw vbscript::ScriptError(number, vbscript::ErrorText(number) + ": '" + what + "'");
}

} // namespace

Variant ValueList::Invoke(const MemberName& name, InvokeKind, ArgList& args) {
    if (Is(name, "count") || Is(name, "length")) return Variant::Long(static_cast<int32_t>(items_.size()));
    if (name.lower.empty() || Is(name, "item")) {
        Need(args, 1, 1);
        int32_t i = vbscript::ToLong(*args[0]);
        if (i < 0 || static_cast<size_t>(i) >= items_.size()) vbscript::Raise(9);
        return items_[static_cast<size_t>(i)];
    }
    vbscript::Raise(438);
}

Ref<vbscript::Object> NewDictionary() { return vbscript::NewDictionary(); }

// ------------------------------------------------------------ files

std::string ScriptPath(const std::string& text) {
    std::string p = text;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty()) return fs::current_path().string();
    if (p[0] != '/') p = hvcommon::JoinPath(fs::current_path().string(), p);
    return hvcommon::ResolveCase(p);
}

namespace {

double VbDateOfFileTime(fs::file_time_type t) {
    auto sys = std::chrono::time_point_cast<std::chrono::seconds>(t - fs::file_time_type::clock::now() +
                                                                  std::chrono::system_clock::now());
    std::time_t tt = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return hvcommon::VbDateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

[[noreturn]] void FileError(const std::string& path, int err) {
    if (err == EACCES || err == EPERM || err == EROFS) Fail(70, path);
    if (err == ENOTDIR) Fail(76, path);
    if (err == ENOENT) {
        fs::path parent = fs::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty() && !fs::is_directory(parent, ec)) Fail(76, path);
        Fail(53, path);
    }
    if (err == ENOSPC) Fail(61, path);
    Fail(75, path);
}

enum IoMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };

// The format argument of OpenTextFile and OpenAsTextStream: TristateTrue
// (-1) is Unicode; TristateFalse (0) and TristateUseDefault (-2) the 8-bit
// text.
bool UnicodeFormat(const ArgList& a, size_t i) {
    int32_t f = LongArg(a, i, 0);
    if (f != 0 && f != -1 && f != -2) vbscript::Raise(5);
    return f == -1;
}

void PutUtf16(std::string& out, uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// UTF-8 text as UTF-16LE; a byte that starts no valid sequence is taken as
// the character of that number.
std::string Utf16FromUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size() * 2);
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = b;
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        if (ok && len > 1) {
            cp = b & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (c & 0x3F);
            }
            static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            cp = b;
            len = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            PutUtf16(out, 0xD800 + (cp >> 10));
            PutUtf16(out, 0xDC00 + (cp & 0x3FF));
        } else {
            PutUtf16(out, cp);
        }
        i += len;
    }
    return out;
}

void PutUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE file data (after an optional BOM) as UTF-8 text; a lone
// surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf8FromUtf16(const std::string& d) {
    size_t i =
        d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0xFF && static_cast<unsigned char>(d[1]) == 0xFE ? 2 : 0;
    std::string out;
    out.reserve(d.size() / 2);
    auto unitAt = [&](size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(d[k])) |
            (static_cast<uint32_t>(static_cast<unsigned char>(d[k + 1])) << 8);
    };
    while (i + 1 < d.size()) {
        uint32_t u = unitAt(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < d.size() && unitAt(i) >= 0xDC00 && unitAt(i) <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unitAt(i) - 0xDC00);
            i += 2;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        PutUtf8(out, u);
    }
    return out;
}

class TextStream : public vbscript::Object {
public:
    // Reading: the whole file is read now. Writing: the file is open.
    // unicode: the file holds UTF-16LE text (a BOM first), converted from
    // and to our 8-bit (UTF-8) text.
    TextStream(const std::string& path, int mode, bool create, bool overwrite, bool unicode = false)
        : mode_(mode), unicode_(unicode) {
        std::error_code ec;
        bool exists = fs::exists(path, ec);
        if (mode == ForReading) {
            if (!exists) FileError(path, ENOENT);
            std::ifstream in(path, std::ios::binary);
            if (!in) FileError(path, errno);
            std::ostringstream ss;
            ss << in.rdbuf();
            data_ = ss.str();
            if (unicode_) data_ = Utf8FromUtf16(data_);
            return;
        }
        if (!exists && !create) FileError(path, ENOENT);
        if (exists && !overwrite && mode == ForWriting) Fail(58, path);
        bool empty = !exists || mode == ForWriting || fs::file_size(path, ec) == 0;
        out_.open(path, std::ios::binary | (mode == ForAppending ? std::ios::app : std::ios::trunc));
        if (!out_) FileError(path, errno ? errno : ENOENT);
        if (unicode_ && empty) {
            out_ << "\xFF\xFE";
            out_.flush();
            if (!out_) vbscript::Raise(57);
        }
    }
    std::string TypeName() const override { return "TextStream"; }

    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (Is(name, "close")) {
            if (out_.is_open()) out_.close();
            closed_ = true;
            return {};
        }
        if (Is(name, "write") || Is(name, "writeline") || Is(name, "writeblanklines")) {
            Writable();
            if (Is(name, "write")) {
                Need(args, 1, 1);
                Put(vbscript::ToString(*args[0]));
            } else if (Is(name, "writeline")) {
                Need(args, 0, 1);
                Put(StrArg(args, 0) + "\r\n");
            } else {
                Need(args, 1, 1);
                for (int32_t i = vbscript::ToLong(*args[0]); i > 0; --i) Put("\r\n");
            }
            return {};
        }
        if (Is(name, "atendofstream")) {
            Readable();
            return Variant::Bool(pos_ >= data_.size());
        }
        if (Is(name, "atendofline")) {
            Readable();
            return Variant::Bool(pos_ >= data_.size() || data_[pos_] == '\n' || data_[pos_] == '\r');
        }
        if (Is(name, "line")) return Variant::Long(line_);
        if (Is(name, "column")) return Variant::Long(column_);
        if (Is(name, "readline") || Is(name, "skipline")) {
            Readable();
            if (pos_ >= data_.size()) vbscript::Raise(62);
            size_t e = data_.find('\n', pos_);
            std::string l = data_.substr(pos_, e == std::string::npos ? std::string::npos : e - pos_);
            pos_ = e == std::string::npos ? data_.size() : e + 1;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            ++line_;
            column_ = 1;
            if (Is(name, "skipline")) return {};
            return Variant::String(l);
        }
        if (Is(name, "readall")) {
            Readable();
            if (pos_ >= data_.size() && !data_.empty()) vbscript::Raise(62);
            std::string r = data_.substr(pos_);
            pos_ = data_.size();
            return Variant::String(r);
        }
        if (Is(name, "read") || Is(name, "skip")) {
            Readable();
            Need(args, 1, 1);
            int32_t n = vbscript::ToLong(*args[0]);
            if (n < 0) vbscript::Raise(5);
            if (pos_ >= data_.size() && n > 0) vbscript::Raise(62);
            std::string r = data_.substr(pos_, static_cast<size_t>(n));
            pos_ += r.size();
            column_ += static_cast<int32_t>(r.size());
            if (Is(name, "skip")) return {};
            return Variant::String(r);
        }
        vbscript::Raise(438);
    }

private:
    void Writable() {
        if (closed_ || mode_ == ForReading) vbscript::Raise(54);
    }
    void Readable() {
        if (closed_ || mode_ != ForReading) vbscript::Raise(54);
    }
    void Put(const std::string& s) {
        out_ << (unicode_ ? Utf16FromUtf8(s) : s);
        out_.flush();
        if (!out_) vbscript::Raise(57);
        for (char c : s) {
            if (c == '\n') {
                ++line_;
                column_ = 1;
            } else {
                ++column_;
            }
        }
    }
    int mode_;
    bool unicode_;
    std::string data_;
    size_t pos_ = 0;
    std::ofstream out_;
    bool closed_ = false;
    int32_t line_ = 1, column_ = 1;
};

class FileItem : public vbscript::Object {
public:
    FileItem(std::string path, bool folder) : path_(std::move(path)), folder_(folder) {}
    std::string TypeName() const override { return folder_ ? "Folder" : "File"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override;

private:
    std::string path_;
    bool folder_;
};

Variant FileItem::Invoke(const MemberName& name, InvokeKind, ArgList& args) {
    std::error_code ec;
    if (name.lower.empty() || Is(name, "path")) return Variant::String(path_);
    if (Is(name, "name")) return Variant::String(fs::path(path_).filename().string());
    if (Is(name, "parentfolder"))
        return Variant::Obj(Ref<vbscript::Object>(new FileItem(fs::path(path_).parent_path().string(), true)));
    if (Is(name, "size")) {
        if (folder_) {
            uintmax_t total = 0;
            for (auto& e : fs::recursive_directory_iterator(path_, ec))
                if (e.is_regular_file(ec)) total += e.file_size(ec);
            return Variant::Double(static_cast<double>(total));
        }
        uintmax_t sz = fs::file_size(path_, ec);
        if (ec) FileError(path_, ec.value());
        return Variant::Double(static_cast<double>(sz));
    }
    if (Is(name, "datelastmodified") || Is(name, "datecreated") || Is(name, "datelastaccessed")) {
        auto t = fs::last_write_time(path_, ec);
        if (ec) FileError(path_, ec.value());
        return Variant::Date(VbDateOfFileTime(t));
    }
    if (Is(name, "delete")) {
        if (folder_)
            fs::remove_all(path_, ec);
        else
            fs::remove(path_, ec);
        if (ec) FileError(path_, ec.value());
        return {};
    }
    if (Is(name, "files") || Is(name, "subfolders")) {
        if (!folder_) vbscript::Raise(438);
        bool wantDirs = Is(name, "subfolders");
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(path_, ec))
            if (e.is_directory(ec) == wantDirs) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        std::vector<Variant> items;
        for (auto& n : names) items.push_back(Variant::Obj(Ref<vbscript::Object>(new FileItem(n, wantDirs))));
        return Variant::Obj(Ref<vbscript::Object>(new ValueList(wantDirs ? "Folders" : "Files", std::move(items))));
    }
    if (Is(name, "openastextstream")) {
        if (folder_) vbscript::Raise(438);
        Need(args, 0, 2);
        int mode = LongArg(args, 0, ForReading);
        if (mode != ForReading && mode != ForWriting && mode != ForAppending) vbscript::Raise(5);
        bool unicode = UnicodeFormat(args, 1);
        return Variant::Obj(Ref<vbscript::Object>(new TextStream(path_, mode, true, true, unicode)));
    }
    vbscript::Raise(438);
}

std::string Parent(const std::string& text) {
    size_t e = text.find_last_of("/\\");
    if (e == std::string::npos) return {};
    size_t s = e;
    while (s > 0 && (text[s - 1] == '/' || text[s - 1] == '\\')) --s;
    return text.substr(0, s == 0 ? 1 : s);
}

std::string LastPart(std::string text) {
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    size_t e = text.find_last_of("/\\");
    return e == std::string::npos ? text : text.substr(e + 1);
}

// The file system's root is the one drive: "/" (or "\\").
bool IsRootSpec(const std::string& spec) { return spec == "/" || spec == "\\"; }

// The drive a GetDrive argument names: the root; 68 (device unavailable) for
// a drive letter, 5 for anything else.
std::string DriveSpec(const std::string& spec) {
    if (IsRootSpec(spec)) return "/";
    bool letter = !spec.empty() && std::isalpha(static_cast<unsigned char>(spec[0])) &&
        (spec.size() == 1 ||
         (spec[1] == ':' && (spec.size() == 2 || (spec.size() == 3 && (spec[2] == '\\' || spec[2] == '/')))));
    if (letter) vbscript::Raise(68);
    vbscript::Raise(5);
}

class Drive : public vbscript::Object {
public:
    explicit Drive(std::string path) : path_(std::move(path)) {}
    std::string TypeName() const override { return "Drive"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList&) override {
        if (name.lower.empty() || Is(name, "path")) return Variant::String(path_);
        if (Is(name, "driveletter") || Is(name, "volumename") || Is(name, "sharename")) return Variant::String("");
        if (Is(name, "rootfolder")) return Variant::Obj(Ref<vbscript::Object>(new FileItem(path_, true)));
        if (Is(name, "isready")) return Variant::Bool(true);
        if (Is(name, "drivetype")) return Variant::Long(2); // fixed
        if (Is(name, "serialnumber")) return Variant::Long(0);
        if (Is(name, "filesystem")) return Variant::String("");
        if (Is(name, "freespace") || Is(name, "availablespace") || Is(name, "totalsize")) {
            const auto got = hvwin::GetDiskFreeSpaceEx(path_);
            if (!got) vbscript::Raise(71);
            const hvwin::DiskSpace& space = got.value();
            uint64_t n = Is(name, "totalsize") ? space.totalBytes : space.freeBytesAvailable;
            return Variant::Double(static_cast<double>(n));
        }
        vbscript::Raise(438);
    }

private:
    std::string path_;
};

class Drives : public vbscript::Object {
public:
    std::string TypeName() const override { return "Drives"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (Is(name, "count")) return Variant::Long(1);
        if (name.lower.empty() || Is(name, "item")) {
            Need(args, 1, 1);
            return Variant::Obj(Ref<vbscript::Object>(new Drive(DriveSpec(vbscript::ToString(*args[0])))));
        }
        vbscript::Raise(438);
    }
    void Enumerate(std::vector<Variant>& out) override {
        out.assign(1, Variant::Obj(Ref<vbscript::Object>(new Drive("/"))));
    }
};

// The folders a CopyFolder / MoveFolder source names: the folder itself, or
// with '*' and '?' in its last part the matching folders beside it (76 when
// none).
std::vector<std::string> MatchingFolders(const std::string& text) {
    std::error_code ec;
    std::string leaf = LastPart(text);
    if (leaf.find_first_of("*?") == std::string::npos) {
        std::string p = ScriptPath(text);
        if (!fs::is_directory(p, ec)) Fail(76, p);
        return {p};
    }
    std::string parent = ScriptPath(Parent(text));
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(parent, ec))
        if (e.is_directory(ec) && fnmatch(leaf.c_str(), e.path().filename().c_str(), FNM_CASEFOLD) == 0)
            found.push_back(e.path().string());
    if (found.empty()) Fail(76, text);
    std::sort(found.begin(), found.end());
    return found;
}

// Whether path is folder or inside it.
bool Within(const std::string& path, const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec), f = fs::weakly_canonical(folder, ec);
    auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return fi == f.end();
}

// Copies the folder's files and folders into target (made when missing),
// merging with what is there: 58 for a file that exists when overwrite is
// False, or a file where a folder goes.
void CopyTree(const std::string& from, const std::string& target, bool overwrite) {
    std::error_code ec;
    if (fs::exists(target, ec) && !fs::is_directory(target, ec)) Fail(58, target);
    if (!fs::is_directory(target, ec) && (!fs::create_directory(target, ec) || ec))
        FileError(target, ec ? ec.value() : ENOENT);
    std::vector<fs::directory_entry> entries;
    for (auto& e : fs::directory_iterator(from, ec)) entries.push_back(e);
    if (ec) FileError(from, ec.value());
    for (auto& e : entries) {
        std::string to = hvcommon::JoinPath(target, e.path().filename().string());
        if (e.is_directory(ec)) {
            CopyTree(e.path().string(), to, overwrite);
            continue;
        }
        if (fs::exists(to, ec)) {
            if (!overwrite || fs::is_directory(to, ec)) Fail(58, to);
        }
        fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing, ec);
        if (ec) FileError(to, ec.value());
    }
}

// The members of Scripting.FileSystemObject, one function each, found by
// their lower-case name.
using FsoMember = Variant (*)(ArgList& args);

std::string PathArg(ArgList& args, size_t i) {
    Need(args, i + 1, 10);
    return ScriptPath(vbscript::ToString(*args[i]));
}

std::string TextArg(ArgList& args) {
    Need(args, 1, 1);
    return vbscript::ToString(*args[0]);
}

Variant FsoFileExists(ArgList& args) {
    std::error_code ec;
    return Variant::Bool(fs::is_regular_file(PathArg(args, 0), ec));
}

Variant FsoFolderExists(ArgList& args) {
    std::error_code ec;
    return Variant::Bool(fs::is_directory(PathArg(args, 0), ec));
}

Variant FsoDriveExists(ArgList& args) { return Variant::Bool(IsRootSpec(TextArg(args))); }

Variant FsoCreateTextFile(ArgList& args) {
    std::string p = PathArg(args, 0);
    Need(args, 1, 3);
    return Variant::Obj(
        Ref<vbscript::Object>(new TextStream(p, ForWriting, true, BoolArg(args, 1, true), BoolArg(args, 2, false))));
}

Variant FsoOpenTextFile(ArgList& args) {
    std::string p = PathArg(args, 0);
    Need(args, 1, 4);
    int mode = LongArg(args, 1, ForReading);
    if (mode != ForReading && mode != ForWriting && mode != ForAppending) vbscript::Raise(5);
    bool unicode = UnicodeFormat(args, 3);
    return Variant::Obj(Ref<vbscript::Object>(new TextStream(p, mode, BoolArg(args, 2, false), true, unicode)));
}

Variant FsoDeleteFile(ArgList& args) {
    std::error_code ec;
    std::string p = PathArg(args, 0);
    if (!fs::is_regular_file(p, ec)) Fail(53, p);
    if (!fs::remove(p, ec) || ec) FileError(p, ec.value());
    return {};
}

Variant FsoDeleteFolder(ArgList& args) {
    std::error_code ec;
    std::string p = PathArg(args, 0);
    if (!fs::is_directory(p, ec)) Fail(76, p);
    fs::remove_all(p, ec);
    if (ec) FileError(p, ec.value());
    return {};
}

Variant FsoCreateFolder(ArgList& args) {
    std::error_code ec;
    std::string p = PathArg(args, 0);
    if (fs::exists(p, ec)) Fail(58, p);
    if (!fs::create_directory(p, ec) || ec) FileError(p, ec ? ec.value() : ENOENT);
    return Variant::Obj(Ref<vbscript::Object>(new FileItem(p, true)));
}

// CopyFile (overwriting unless told not to) and MoveFile (never over a file).
Variant CopyOrMoveFile(ArgList& args, bool move) {
    std::error_code ec;
    std::string from = PathArg(args, 0), to = PathArg(args, 1);
    if (!fs::is_regular_file(from, ec)) Fail(53, from);
    if (fs::is_directory(to, ec)) to = hvcommon::JoinPath(to, fs::path(from).filename().string());
    if (!move) {
        bool overwrite = BoolArg(args, 2, true);
        if (fs::exists(to, ec) && !overwrite) Fail(58, to);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    } else {
        if (fs::exists(to, ec)) Fail(58, to);
        fs::rename(from, to, ec);
    }
    if (ec) FileError(to, ec.value());
    return {};
}

Variant FsoCopyFile(ArgList& args) { return CopyOrMoveFile(args, false); }
Variant FsoMoveFile(ArgList& args) { return CopyOrMoveFile(args, true); }

// CopyFolder and MoveFolder. A final separator of the target names a folder
// to put the source in; wildcards in the source's last part copy each
// matching folder into the target.
Variant CopyOrMoveFolder(ArgList& args, bool move) {
    std::error_code ec;
    Need(args, 2, move ? 2 : 3);
    std::string fromText = vbscript::ToString(*args[0]), toText = vbscript::ToString(*args[1]);
    bool overwrite = BoolArg(args, 2, true);
    bool into = !toText.empty() && (toText.back() == '\\' || toText.back() == '/');
    std::string to = ScriptPath(toText);
    std::vector<std::string> sources = MatchingFolders(fromText);
    bool wild = fromText.find_first_of("*?") != std::string::npos;
    for (const std::string& from : sources) {
        std::string target = into || wild ? hvcommon::JoinPath(to, fs::path(from).filename().string()) : to;
        if (Within(target, from)) Fail(70, target);
        if (move) {
            if ((into || wild) && !fs::is_directory(to, ec)) Fail(76, to);
            if (fs::exists(target, ec)) Fail(58, target);
            fs::rename(from, target, ec);
            if (ec == std::errc::cross_device_link) {
                ec.clear();
                CopyTree(from, target, true);
                fs::remove_all(from, ec);
            }
            if (ec) FileError(target, ec.value());
        } else {
            if (into && !fs::is_directory(to, ec)) Fail(76, to);
            CopyTree(from, target, overwrite);
        }
    }
    return {};
}

Variant FsoCopyFolder(ArgList& args) { return CopyOrMoveFolder(args, false); }
Variant FsoMoveFolder(ArgList& args) { return CopyOrMoveFolder(args, true); }

Variant FsoDrives(ArgList& args) {
    Ref<vbscript::Object> all(new Drives);
    if (args.empty()) return Variant::Obj(all);
    return all->Invoke(MemberName{"", ""}, InvokeKind::Get, args);
}

Variant FsoGetDrive(ArgList& args) { return Variant::Obj(Ref<vbscript::Object>(new Drive(DriveSpec(TextArg(args))))); }

Variant FsoGetDriveName(ArgList& args) {
    std::string t = TextArg(args);
    return Variant::String(!t.empty() && (t[0] == '/' || t[0] == '\\') ? "/" : "");
}

Variant FsoGetFile(ArgList& args) {
    std::error_code ec;
    std::string p = PathArg(args, 0);
    if (!fs::is_regular_file(p, ec)) Fail(53, p);
    return Variant::Obj(Ref<vbscript::Object>(new FileItem(p, false)));
}

Variant FsoGetFolder(ArgList& args) {
    std::error_code ec;
    std::string p = PathArg(args, 0);
    if (!fs::is_directory(p, ec)) Fail(76, p);
    return Variant::Obj(Ref<vbscript::Object>(new FileItem(p, true)));
}

Variant FsoGetSpecialFolder(ArgList& args) {
    Need(args, 1, 1);
    int32_t which = vbscript::ToLong(*args[0]);
    std::string p = which == 2 ? hvcommon::TempFolder() : hvcommon::SystemFolder();
    return Variant::Obj(Ref<vbscript::Object>(new FileItem(p, true)));
}

Variant FsoGetTempName(ArgList&) {
    static std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char buf[32];
    std::snprintf(buf, sizeof buf, "rad%05X.tmp", static_cast<unsigned>(rng() & 0xFFFFF));
    return Variant::String(buf);
}

Variant FsoBuildPath(ArgList& args) {
    Need(args, 2, 2);
    std::string a = vbscript::ToString(*args[0]), b = vbscript::ToString(*args[1]);
    if (a.empty()) return Variant::String(b);
    bool sep = a.back() == '\\' || a.back() == '/';
    bool bsep = !b.empty() && (b[0] == '\\' || b[0] == '/');
    char use = a.find('/') != std::string::npos && a.find('\\') == std::string::npos ? '/' : '\\';
    if (sep || bsep) return Variant::String(a + b);
    return Variant::String(a + use + b);
}

Variant FsoGetAbsolutePathName(ArgList& args) { return Variant::String(PathArg(args, 0)); }
Variant FsoGetFileName(ArgList& args) { return Variant::String(LastPart(TextArg(args))); }

Variant FsoGetBaseName(ArgList& args) {
    std::string leaf = LastPart(TextArg(args));
    size_t dot = leaf.rfind('.');
    return Variant::String(dot == std::string::npos ? leaf : leaf.substr(0, dot));
}

Variant FsoGetExtensionName(ArgList& args) {
    std::string leaf = LastPart(TextArg(args));
    size_t dot = leaf.rfind('.');
    return Variant::String(dot == std::string::npos ? "" : leaf.substr(dot + 1));
}

Variant FsoGetParentFolderName(ArgList& args) { return Variant::String(Parent(TextArg(args))); }

const std::unordered_map<std::string_view, FsoMember>& FsoMembers() {
    static const std::unordered_map<std::string_view, FsoMember> members = {
        {"fileexists", FsoFileExists},
        {"folderexists", FsoFolderExists},
        {"driveexists", FsoDriveExists},
        {"createtextfile", FsoCreateTextFile},
        {"opentextfile", FsoOpenTextFile},
        {"deletefile", FsoDeleteFile},
        {"deletefolder", FsoDeleteFolder},
        {"createfolder", FsoCreateFolder},
        {"copyfile", FsoCopyFile},
        {"movefile", FsoMoveFile},
        {"copyfolder", FsoCopyFolder},
        {"movefolder", FsoMoveFolder},
        {"drives", FsoDrives},
        {"getdrive", FsoGetDrive},
        {"getdrivename", FsoGetDriveName},
        {"getfile", FsoGetFile},
        {"getfolder", FsoGetFolder},
        {"getspecialfolder", FsoGetSpecialFolder},
        {"gettempname", FsoGetTempName},
        {"buildpath", FsoBuildPath},
        {"getabsolutepathname", FsoGetAbsolutePathName},
        {"getfilename", FsoGetFileName},
        {"getbasename", FsoGetBaseName},
        {"getextensionname", FsoGetExtensionName},
        {"getparentfoldername", FsoGetParentFolderName},
    };
    return members;
}

class FileSystemObject : public vbscript::Object {
public:
    std::string TypeName() const override { return "FileSystemObject"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        const auto& members = FsoMembers();
        const auto it = members.find(name.lower);
        if (it == members.end()) vbscript::Raise(438);
        return it->second(args);
    }
};

// ------------------------------------------------------------ shell

PopupHandler& PopupHandlerRef() {
    static PopupHandler handler = [](const std::string& text, int, const std::string& title, int type) {
        return hvcommon::MsgBox(text, type, title);
    };
    return handler;
}

} // namespace

void SetPopupHandler(PopupHandler handler) {
    if (handler) PopupHandlerRef() = std::move(handler);
}

namespace {

class Environment : public vbscript::Object {
public:
    std::string TypeName() const override { return "IWshEnvironment"; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        if (name.lower.empty() || Is(name, "item")) {
            if (kind == InvokeKind::Let) {
                Need(args, 2, 2);
                setenv(vbscript::ToString(*args[0]).c_str(), vbscript::ToString(*args[1]).c_str(), 1);
                return {};
            }
            Need(args, 1, 1);
            const char* v = getenv(vbscript::ToString(*args[0]).c_str());
            return Variant::String(v ? v : "");
        }
        if (Is(name, "remove")) {
            Need(args, 1, 1);
            unsetenv(vbscript::ToString(*args[0]).c_str());
            return {};
        }
        if (Is(name, "count") || Is(name, "length")) {
            std::vector<Variant> all;
            Enumerate(all);
            return Variant::Long(static_cast<int32_t>(all.size()));
        }
        vbscript::Raise(438);
    }
    void Enumerate(std::vector<Variant>& out) override {
        out.clear();
        for (char** e = environ; e && *e; ++e) out.push_back(Variant::String(*e));
    }
};

class Shell : public vbscript::Object {
public:
    std::string TypeName() const override { return "IWshShell3"; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        if (Is(name, "run")) {
            Need(args, 1, 3);
            std::string cmd = vbscript::ToString(*args[0]);
            int style = LongArg(args, 1, hvwin::kNormalFocus);
            if (!hvwin::IsValidWindowStyle(style)) style = hvwin::kNormalFocus;
            bool wait = BoolArg(args, 2, false);
            int pid = hvwin::StartProcessFromCommandLine(ExpandEnv(cmd), style, {}).value_or(0);
            if (pid <= 0)
                throw vbscript::ScriptError(-2147024894, "The system cannot find the file specified: '" + cmd + "'");
            if (!wait) return Variant::Long(0);
            while (hvwin::WaitForProcess(pid, std::chrono::hours(1)) == hvwin::WaitResult::TimedOut) {}
            auto code = hvwin::GetProcessExitCode(pid);
            hvwin::ForgetProcess(pid);
            return Variant::Long(code.value_or(0));
        }
        if (Is(name, "exec")) {
            Need(args, 1, 1);
            return Variant::Obj(StartExec(ExpandEnv(vbscript::ToString(*args[0]))));
        }
        if (Is(name, "regread")) {
            Need(args, 1, 1);
            return RegRead(vbscript::ToString(*args[0]));
        }
        if (Is(name, "regwrite")) {
            Need(args, 2, 3);
            RegWrite(vbscript::ToString(*args[0]), vbscript::ScalarOf(*args[1]), StrArg(args, 2));
            return {};
        }
        if (Is(name, "regdelete")) {
            Need(args, 1, 1);
            RegDelete(vbscript::ToString(*args[0]));
            return {};
        }
        if (Is(name, "popup")) {
            Need(args, 1, 4);
            std::string text = vbscript::ToString(*args[0]);
            int seconds = LongArg(args, 1, 0);
            std::string title = StrArg(args, 2);
            int type = LongArg(args, 3, 0);
            return Variant::Long(PopupHandlerRef()(text, seconds, title, type));
        }
        if (Is(name, "environment")) return Variant::Obj(Ref<vbscript::Object>(new Environment));
        if (Is(name, "expandenvironmentstrings")) {
            Need(args, 1, 1);
            return Variant::String(ExpandEnv(vbscript::ToString(*args[0])));
        }
        if (Is(name, "currentdirectory")) {
            if (kind == InvokeKind::Let) {
                std::error_code ec;
                fs::current_path(ScriptPath(vbscript::ToString(*args.back())), ec);
                if (ec) vbscript::Raise(76);
                return {};
            }
            return Variant::String(fs::current_path().string());
        }
        vbscript::Raise(438);
    }

    static std::string ExpandEnv(const std::string& s) {
        std::string r;
        size_t i = 0;
        while (i < s.size()) {
            size_t a = s.find('%', i);
            if (a == std::string::npos) break;
            size_t b = s.find('%', a + 1);
            if (b == std::string::npos) break;
            r += s.substr(i, a - i);
            std::string var = s.substr(a + 1, b - a - 1);
            const char* v = var.empty() ? nullptr : getenv(var.c_str());
            if (v) {
                r += v;
                i = b + 1;
            } else {
                r += s.substr(a, b - a);
                i = b;
            }
        }
        r += s.substr(i);
        return r;
    }
};

class StdStream : public vbscript::Object {
public:
    explicit StdStream(int fd) : fd_(fd) {}
    std::string TypeName() const override { return "TextStream"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (fd_ == 0) {
            if (Is(name, "readline")) {
                std::string line;
                if (!std::getline(std::cin, line)) vbscript::Raise(62);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return Variant::String(line);
            }
            if (Is(name, "readall")) {
                std::ostringstream ss;
                ss << std::cin.rdbuf();
                return Variant::String(ss.str());
            }
            if (Is(name, "atendofstream")) return Variant::Bool(std::cin.peek() == EOF);
            if (Is(name, "close")) return {};
            vbscript::Raise(438);
        }
        if (Is(name, "write")) {
            Need(args, 1, 1);
            Put(vbscript::ToString(*args[0]));
            return {};
        }
        if (Is(name, "writeline")) {
            Need(args, 0, 1);
            Put(StrArg(args, 0) + "\n");
            return {};
        }
        if (Is(name, "writeblanklines")) {
            Need(args, 1, 1);
            for (int32_t i = vbscript::ToLong(*args[0]); i > 0; --i) Put("\n");
            return {};
        }
        if (Is(name, "close")) return {};
        vbscript::Raise(438);
    }

private:
    void Put(const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            ssize_t n = write(fd_, s.data() + done, s.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                vbscript::Raise(57);
            }
            done += static_cast<size_t>(n);
        }
    }
    int fd_;
};

} // namespace

Ref<vbscript::Object> NewFileSystemObject() { return Ref<vbscript::Object>(new FileSystemObject); }
Ref<vbscript::Object> NewShell() { return Ref<vbscript::Object>(new Shell); }
Ref<vbscript::Object> NewStdStream(int fd) { return Ref<vbscript::Object>(new StdStream(fd)); }

} // namespace hvscript
