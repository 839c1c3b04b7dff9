// The box list file, one item a line, every line ended by CR LF:
//   <?xml version="1.0"?>
//   <VmSystem>
//   <VoicemailBoxes>
//   <VoicemailBox Id="..."><Pin>..</Pin><Name>..</Name><Ext>..</Ext><Description>..</Description>
//     <PhoneForward>..</PhoneForward><PagerNumber>..</PagerNumber><PagerMessage>..</PagerMessage>
//     <EmailForward>..</EmailForward><OnReceive>..</OnReceive><Groups><Group>..</Group>...</Groups>
//     <CopyTo>..</CopyTo><FtpUpload>n</FtpUpload><DeleteAfterForward>n</DeleteAfterForward>
//     <MsgLenMin>n</MsgLenMin><MsgLenMax>n</MsgLenMax><VmbMaxSize>n</VmbMaxSize></VoicemailBox>   (one line)
//   </VoicemailBoxes>
//   <DistributionLists>
//   <DistributionList Id="..."><ListOwner>..</ListOwner><Members><Member>..</Member>...</Members></DistributionList>
//   </DistributionLists>
//   </VmSystem>
#include <hvcommon/VmBoxList.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/Logger.h>
#include <hvcommon/VmTagText.h>
#include <hvwin/SafeSave.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace hvcommon {

namespace {

// Folds A to Z only, whatever the locale. CompareNoCase and the id keys built while loading both
// use it, so they agree on which ids are equal.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Every occurrence of `what` (ignoring ASCII case) replaced by `with`.
std::string ReplaceNoCase(const std::string& text, const std::string& what, const std::string& with) {
    std::string out;
    // Positions count from 1 and 0 means not found, hence the 1 taken off wherever a position
    // becomes a string index. The search runs over the original text, so inserted text is not
    // searched again.
    std::int32_t from = 1;
    for (;;) {
        const std::int32_t p = InStrNoCase(from, text, what);
        if (p == 0) break;
        out.append(text, static_cast<std::size_t>(from - 1), static_cast<std::size_t>(p - from));
        out += with;
        from = p + static_cast<std::int32_t>(what.size());
    }
    out.append(text, static_cast<std::size_t>(from - 1), std::string::npos);
    return out;
}

// The inner text of a Groups or Members element as a comma-joined list.
std::string ItemsToList(const std::string& inner, const std::string& item) {
    // "<Group>a</Group><Group>b</Group>" loses its opening tags, then each closing tag becomes a
    // comma, giving "a,b,"; dropping the last character leaves "a,b".
    if (inner.empty()) return {};
    std::string s = ReplaceNoCase(inner, "<" + item + ">", "");
    s = ReplaceNoCase(s, "</" + item + ">", ",");
    if (!s.empty()) s.pop_back();
    return s;
}

std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// A value as it may stand on one line of the file: a line break inside a
// value would split its box over two lines, so CR and LF are dropped.
std::string OneLineValue(const std::string& v) {
    // Most values hold no line break and are returned without the character-by-character copy.
    if (v.find_first_of("\r\n") == std::string::npos) return v;
    std::string out;
    for (char c : v)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

void Element(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += '>';
    out += OneLineValue(value);
    out += "</";
    out += name;
    out += '>';
}

// A whole decimal number of the given range; false for anything else.
bool ParseWhole(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // Blanks around the number and one leading sign are accepted: " -12 " gives -12. An empty text
    // or a sign alone fails, and out is left untouched on every failure.
    const std::string t = TrimBlanks(text);
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
        // Checked after each digit, so v is at most 1,000,000,000,000 when multiplied by ten and a
        // long run of digits cannot overflow 64 bits.
        if (v > 1'000'000'000'000LL) return false;
    }
    if (neg) v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// An exclusive (writers) or shared (readers) lock on the list's lock file,
// held for the object's life.
class ListLock {
public:
    // Waits until the lock is granted; there is no timeout. The lock sits on a file of its own
    // beside the list, and that file stays behind after use, since removing it would let two
    // processes lock different files of the same name.
    ListLock(const std::string& listPath, bool exclusive) {
        const std::string path = listPath + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        if (fd_ < 0) return;
        // A signal may interrupt the wait, which is then taken up again. Any other error gives up,
        // and Held() reports false.
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~ListLock() {
        // Closing the descriptor releases the lock, as it is the only one for this open file.
        // Copying is deleted for the same reason: a second owner would close it twice.
        if (fd_ >= 0) ::close(fd_);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace

// Orders ids as text, not as numbers: "10" comes before "2", and "ab" before "abc". An empty id
// sorts before every other, which decides where free rows end up after a sort.
int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII on every platform, whether
        // or not plain char is signed.
        const auto ca = static_cast<unsigned char>(Lower(a[i]));
        const auto cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Row 0 of both arrays is a blank that searching, loading and saving pass over; records start at
// 1.
VmBoxList::VmBoxList(Logger* log) : log_(log) {
    VmbLoadArray.resize(1);
    DistListArray.resize(1);
}

// The bound is inclusive: 5 gives six rows, 0 to 5. A negative bound counts as 0, and lowering it
// discards the rows above.
void VmBoxList::SetUBound(std::int32_t upperBound) {
    VmbLoadArray.resize(static_cast<std::size_t>(std::max(upperBound, 0) + 1));
}

std::string VmBoxList::FilePath() const {
    if (!filePath_.empty()) return filePath_;
    return ToFsPath("data\\VmBoxList.xml");
}

void VmBoxList::Trace(const std::string& text) const {
    if (log_) log_->TraceLog(1, 0, text);
}

void VmBoxList::Error(const std::string& text) const {
    if (log_) log_->TraceLogError(0, text);
}

// Device and inode tell a replaced file from one rewritten in place, while size and nanosecond
// time catch edits. If the file cannot be examined, the default stamp comes back.
VmFileStamp VmBoxList::StampOf(const std::string& fsPath) {
    VmFileStamp s;
    struct stat st {};
    if (::stat(fsPath.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
    return s;
}

std::string VmBoxList::FileDateText(const std::string& fsPath) {
    struct stat st {};
    if (::stat(fsPath.c_str(), &st) != 0) return {};
    std::tm tm{};
    const std::time_t t = st.st_mtim.tv_sec;
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Compares with the stamp of the last load, save or init, so the object's own saves do not count
// as a change.
bool VmBoxList::FileChangedSinceNoted() const { return !(StampOf(FilePath()) == noted_); }

void VmBoxList::VmailLibInit() {
    const std::string path = FilePath();
    VmBoxListFileDate = FileDateText(path);
    noted_ = StampOf(path);
    // Loading returns before it sizes the array when there is no file, so the rows are provided
    // here. The bound is only raised, not lowered.
    if (UBound() < kInitialUpperBound) SetUBound(kInitialUpperBound);
    VmbLoadArrayLoadXML();
}

// Returns -1 and leaves out untouched when the line has no box id. Elements are looked up by tag
// name, so their order does not matter. Groups keeps its inner markup here; VmbLoadArrayLoadXML
// turns it into the comma list that VmbLine expects.
std::int16_t VmBoxList::VmbParseXml(const std::string& line, VmbRecord& out, std::string* badNumber) {
    const std::string id = GetTextBetween(line, "VoicemailBox Id=\"", "\">");
    if (id.empty()) return -1;
    out = VmbRecord{};
    out.Id = id;
    out.Pin = GetXmlTagValue(line, "Pin");
    out.Name = GetXmlTagValue(line, "Name");
    out.Ext = GetXmlTagValue(line, "Ext");
    out.Description = GetXmlTagValue(line, "Description");
    out.EmailForward = GetXmlTagValue(line, "EmailForward");
    out.PhoneForward = GetXmlTagValue(line, "PhoneForward");
    out.PagerNumber = GetXmlTagValue(line, "PagerNumber");
    out.PagerMessage = GetXmlTagValue(line, "PagerMessage");
    out.OnReceive = GetXmlTagValue(line, "OnReceive");
    out.Groups = GetXmlTagValue(line, "Groups");
    out.CopyTo = GetXmlTagValue(line, "CopyTo");
    // A missing or empty number is 0 without complaint. One that is malformed or out of range is
    // also 0, but its name is added to badNumber: "40000" for FtpUpload exceeds 32767 and is
    // reported.
    auto number = [&](const char* name, std::int64_t lo, std::int64_t hi) -> std::int64_t {
        const std::string text = GetXmlTagValue(line, name);
        if (text.empty()) return 0;
        std::int64_t v = 0;
        if (ParseWhole(text, lo, hi, v)) return v;
        if (badNumber) {
            if (!badNumber->empty()) *badNumber += ", ";
            *badNumber += name;
        }
        return 0;
    };
    out.FtpUpload = static_cast<std::int16_t>(number("FtpUpload", INT16_MIN, INT16_MAX));
    out.DeleteAfterForward = static_cast<std::int16_t>(number("DeleteAfterForward", INT16_MIN, INT16_MAX));
    out.MsgLenMin = static_cast<std::int32_t>(number("MsgLenMin", INT32_MIN, INT32_MAX));
    out.MsgLenMax = static_cast<std::int32_t>(number("MsgLenMax", INT32_MIN, INT32_MAX));
    out.VmbMaxSize = static_cast<std::int32_t>(number("VmbMaxSize", INT32_MIN, INT32_MAX));
    return 0;
}

// Unlike for boxes, a missing id is not reported to the caller; BuildFileText later leaves out a
// list without one.
void VmBoxList::DistListParseXml(const std::string& line, DistListRecord& out) {
    out.Id = GetTextBetween(line, "DistributionList Id=\"", "\">");
    out.ListOwner = GetXmlTagValue(line, "ListOwner");
    out.Members = ItemsToList(GetXmlTagValue(line, "Members"), "Member");
}

bool VmBoxList::VmbLoadArrayLoadXML() {
    const std::string path = FilePath();
    struct stat st {};
    // With no file, the rows in memory and the noted stamp stay as they are.
    if (::stat(path.c_str(), &st) != 0) return false;
    std::string text;
    VmFileStamp stamp;
    {
        // The shared lock covers reading the text and taking its stamp, so no writer that uses the
        // lock comes between them. It ends with this block, before the slower parsing and tracing.
        ListLock lock(path, false);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            const int e = errno;
            Error("VmbLoadArrayLoadXML:" + std::to_string(e) + ":" + std::strerror(e));
            return false;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        stamp = StampOf(path);
    }
    Trace("vm    loading VMB data begin");
    VmbLoadArray.assign(static_cast<std::size_t>(kInitialUpperBound) + 1, VmbRecord{});
    DistListArray.assign(1, DistListRecord{});
    std::int32_t nextFree = 1;
    std::int32_t count = 0;
    // The slot of each id read so far (ids compare without regard to ASCII
    // case), so that a large list loads in time linear in its size.
    std::unordered_map<std::string, std::int32_t> slotOfId;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // A last line without a line feed still counts, and both LF and CR LF endings are
        // accepted.
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The blank after the name keeps the enclosing DistributionLists tag from matching. Lists
        // are appended as they come, so with a repeated id DistListFind returns the first.
        if (InStrNoCase(1, line, "<DistributionList Id=") != 0) {
            DistListRecord list;
            DistListParseXml(line, list);
            DistListArray.push_back(std::move(list));
            continue;
        }
        VmbRecord box;
        std::string bad;
        if (VmbParseXml(line, box, &bad) != 0) continue;
        if (!bad.empty())
            Error("VmbLoadArrayLoadXML: box " + box.Id + ": not a whole number in " + bad + ", read as 0");
        ++count;
        if (count % 1000 == 0) Trace("vm    loading VMB data - loaded " + std::to_string(count) + " entries");
        std::string key = box.Id;
        for (char& c : key) c = Lower(c);
        // A new key starts at 0, which marks an id not seen before. For a repeated id the slot is
        // reused, so the later line replaces the earlier box, though count still rises.
        std::int32_t& slot = slotOfId[key];
        if (slot < 1) {
            // Growing when the next slot would be the last row keeps at least one free row at the
            // end after loading.
            if (nextFree >= UBound()) SetUBound(UBound() + kGrowStep);
            slot = nextFree++;
        }
        box.Groups = ItemsToList(box.Groups, "Group");
        box.XmlText = line;
        box.Loaded = 1;
        VmbLoadArray[static_cast<std::size_t>(slot)] = std::move(box);
        Trace("vm    vmb " + VmbLoadArray[static_cast<std::size_t>(slot)].Id +
              " vmbLoadArrayIdx=" + std::to_string(slot));
    }
    Trace("vm    loading VMB data - about to delete old entries");
    Trace("vm    loading VMB data end");
    // Set only once all is parsed, and from the stamp taken under the lock: a change made during
    // parsing still shows up as one.
    noted_ = stamp;
    VmBoxListFileDate = FileDateText(path);
    return true;
}

// The whole box must stay on one line, since loading reads line by line; hence the line breaks
// dropped from every value.
std::string VmBoxList::VmbLine(const VmbRecord& b) {
    std::string out = "<VoicemailBox Id=\"" + OneLineValue(b.Id) + "\">";
    Element(out, "Pin", b.Pin);
    Element(out, "Name", b.Name);
    Element(out, "Ext", b.Ext);
    Element(out, "Description", b.Description);
    Element(out, "PhoneForward", b.PhoneForward);
    Element(out, "PagerNumber", b.PagerNumber);
    Element(out, "PagerMessage", b.PagerMessage);
    Element(out, "EmailForward", b.EmailForward);
    Element(out, "OnReceive", b.OnReceive);
    out += "<Groups>";
    std::string item;
    // Writes the collected group, if any. Runs of separators therefore give no empty groups:
    // "a,,b;c" becomes the three groups a, b and c.
    auto flush = [&] {
        if (!item.empty()) Element(out, "Group", item);
        item.clear();
    };
    for (char c : OneLineValue(b.Groups)) {
        if (c == ',' || c == ';' || c == '|' || c == ' ')
            flush();
        else
            item += c;
    }
    flush();
    out += "</Groups>";
    Element(out, "CopyTo", b.CopyTo);
    Element(out, "FtpUpload", std::to_string(b.FtpUpload));
    Element(out, "DeleteAfterForward", std::to_string(b.DeleteAfterForward));
    Element(out, "MsgLenMin", std::to_string(b.MsgLenMin));
    Element(out, "MsgLenMax", std::to_string(b.MsgLenMax));
    Element(out, "VmbMaxSize", std::to_string(b.VmbMaxSize));
    out += "</VoicemailBox>";
    return out;
}

std::string VmBoxList::DistListLine(const DistListRecord& l) {
    std::string out = "<DistributionList Id=\"" + OneLineValue(l.Id) + "\">";
    Element(out, "ListOwner", l.ListOwner);
    out += "<Members>";
    const std::string members = OneLineValue(l.Members);
    // Without this test an empty list would be written with one empty member. Only commas separate
    // members, so a name may contain blanks, and empty items are kept: "a,,b" gives three members,
    // the middle one empty.
    if (!members.empty()) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = members.find(',', from);
            Element(out, "Member",
                    TrimBlanks(members.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    out += "</Members></DistributionList>";
    return out;
}

// Also refreshes XmlText of every row written, so it matches the file text. Rows with an empty id
// are free slots and are left out.
std::string VmBoxList::BuildFileText() {
    std::string out = "<?xml version=\"1.0\"?>\r\n<VmSystem>\r\n<VoicemailBoxes>\r\n";
    for (std::size_t i = 1; i < VmbLoadArray.size(); ++i) {
        VmbRecord& b = VmbLoadArray[i];
        if (b.Id.empty()) continue;
        b.XmlText = VmbLine(b);
        out += b.XmlText;
        out += "\r\n";
    }
    out += "</VoicemailBoxes>\r\n<DistributionLists>\r\n";
    for (std::size_t i = 1; i < DistListArray.size(); ++i) {
        if (DistListArray[i].Id.empty()) continue;
        out += DistListLine(DistListArray[i]);
        out += "\r\n";
    }
    out += "</DistributionLists>\r\n</VmSystem>\r\n";
    return out;
}

VmSaveResult VmBoxList::VmbLoadArraySaveXML(const std::function<bool()>& confirmOverwrite) {
    // The sort moves the free rows to the front and the boxes to the end, even if the save is then
    // declined or fails. Row numbers obtained before this call are no longer valid; look them up
    // again with VmbFind.
    if (UBound() >= 1) VmbLoadArraySort(1, UBound());
    const std::string text = BuildFileText();
    const std::string path = FilePath();
    // Must come before the lock, whose file lies in the same folder; opening it creates the file
    // but not the folder.
    EnsureFolder(path.substr(0, path.rfind('/')));
    ListLock lock(path, true);
    if (!lock.Held()) {
        Error("VmbLoadArraySaveXML: the box list's lock file cannot be opened");
        return VmSaveResult::Failed;
    }
    const VmFileStamp now = StampOf(path);
    // Checked under the lock, so no other locking writer can slip in between check and write. A
    // list that has disappared is written without asking.
    if (!(now == noted_) && now.exists) {
        Trace("vm    box list changed by another program since it was read");
        // Without a callback the other program's version is overwritten. The exclusive lock is
        // held while the callback runs, so others wait for the answer, and the callback must not
        // load or save this list: a second lock would wait for this one forever.
        if (confirmOverwrite && !confirmOverwrite()) {
            Trace("vm    box list not saved: kept the other program's file");
            return VmSaveResult::Declined;
        }
    }
    if (!now.exists) {
        // The list holds the boxes' PINs: a new file is readable by its owner
        // and group only. Readers take the shared lock, so none sees it empty.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
        if (fd >= 0) ::close(fd);
    }
    const int err = hvwin::WriteFileAtomically(path, text);
    if (err != 0) {
        // Removes the empty file made above, so a failed first save leaves no empty list behind.
        if (!now.exists) ::unlink(path.c_str());
        Error("VmbLoadArraySaveXML:" + std::to_string(err) + ":" + std::strerror(err));
        return VmSaveResult::Failed;
    }
    // Notes the stamp of the file just written, so the next save does not take it for another
    // program's change.
    noted_ = StampOf(path);
    VmBoxListFileDate = FileDateText(path);
    return VmSaveResult::Saved;
}

// A Shell sort on the id, in place and without regard to ASCII case. Rows with equal ids may
// change their order. A range outside the array, or of fewer than two rows, is ignored.
void VmBoxList::VmbLoadArraySort(std::int32_t first, std::int32_t last) {
    if (first < 0 || last > UBound() || last <= first) return;
    const std::int32_t n = last - first + 1;
    std::int32_t gap = 1;
    if (n > 13) {
        while (gap < n) gap = 3 * gap + 1;
        // Gaps follow 1, 4, 13, 40, 121. For 100 rows the loop stops at 121 and this gives 40; the
        // passes then use 40, 13, 4 and 1. For 41 rows, 40 exceeds 80 percent of the count, so it
        // starts at 13.
        gap /= 3;
        if (gap > 0.8 * n) gap /= 3;
    }
    auto& a = VmbLoadArray;
    while (gap > 0) {
        for (std::int32_t i = first + gap; i <= last; ++i) {
            VmbRecord tmp = std::move(a[static_cast<std::size_t>(i)]);
            // Signed on purpose: j drops below first, possibly below zero, when the row belongs at
            // the start of its chain.
            std::int32_t j = i - gap;
            while (j >= first && CompareNoCase(a[static_cast<std::size_t>(j)].Id, tmp.Id) > 0) {
                a[static_cast<std::size_t>(j + gap)] = std::move(a[static_cast<std::size_t>(j)]);
                j -= gap;
            }
            a[static_cast<std::size_t>(j + gap)] = std::move(tmp);
        }
        // Integer division takes 1 to 0, which ends the loop after the final pass with gap 1.
        gap /= 3;
    }
}

// A linear search that does not need sorted rows. An empty id matches the first free row, and -1
// means no match.
std::int32_t VmBoxList::VmbFind(const std::string& id) const {
    for (std::size_t i = 1; i < VmbLoadArray.size(); ++i)
        if (CompareNoCase(VmbLoadArray[i].Id, id) == 0) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t VmBoxList::DistListFind(const std::string& id) const {
    for (std::size_t i = 1; i < DistListArray.size(); ++i)
        if (CompareNoCase(DistListArray[i].Id, id) == 0) return static_cast<std::int32_t>(i);
    return -1;
}

// Closes the gaps and keeps the order of the boxes. Row numbers change and no free row remains, so
// SetUBound must make room before a box is added.
void VmBoxList::CompactBoxes() {
    std::vector<VmbRecord> kept(1);
    for (std::size_t i = 1; i < VmbLoadArray.size(); ++i)
        if (!VmbLoadArray[i].Id.empty()) kept.push_back(std::move(VmbLoadArray[i]));
    VmbLoadArray = std::move(kept);
}

std::string VmMsgFileNameNew(const std::string& box, std::int32_t lineId, const std::string& tail,
                             const std::string& otherParty) {
    const VbDateParts p = VbDateToParts(Clock::Now());
    // Five fields of two digits and the terminator take 11 bytes; the remainders keep each field
    // to two digits. The year is not part of the stamp.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", p.month % 100, p.day % 100, p.hour % 100, p.minute % 100,
                  p.second % 100);
    const std::string party = lineId == 1000 ? std::string("999") : otherParty;
    const std::string line = std::to_string(lineId);
    if (!box.empty()) return box + "_" + stamp + "_1_" + line + "_" + party + "_" + tail + ".wav";
    return std::string(stamp) + "_" + line + "_" + party + ".wav";
}

// Takes the third and fifth fields: "100_0305140709_1_3_201_x.wav" gives flag "1" and caller
// "201". A name made without a box has too few separators, so both come back empty. The box id
// must not contain an underscore, as that would shift the fields.
void VmMsgFileNameParse(const std::string& name, std::string& flag, std::string& caller) {
    // Each search starts after the separator the one before found; a search
    // after one that found nothing finds nothing either, so a name short of
    // separators gives empty fields.
    auto after = [&](std::int32_t prev, char c) -> std::int32_t {
        // The result is the separator's position counted from 1, which is also the index of the
        // character after it. That is why prev serves directly as the place to search from.
        if (prev < 1) return 0;
        const std::size_t p = name.find(c, static_cast<std::size_t>(prev));
        return p == std::string::npos ? 0 : static_cast<std::int32_t>(p + 1);
    };
    const std::size_t first = name.find('_');
    const std::int32_t p1 = first == std::string::npos ? 0 : static_cast<std::int32_t>(first + 1);
    const std::int32_t p2 = after(p1, '_');
    const std::int32_t p3 = after(p2, '_');
    // In the example p2 is 15 and p3 is 17, so one character is taken from index 15, the flag "1".
    flag = p3 > p2 && p2 > 0 ? name.substr(static_cast<std::size_t>(p2), static_cast<std::size_t>(p3 - p2 - 1))
                             : std::string();
    const std::int32_t p4 = after(p3, '_');
    std::int32_t e = after(p4, '_');
    // When the caller is the last field, as in "a_b_1_3_201.wav", no underscore follows and the
    // dot ends it.
    if (e == 0) e = after(p4, '.');
    caller = e > p4 && p4 > 0 ? name.substr(static_cast<std::size_t>(p4), static_cast<std::size_t>(e - p4 - 1))
                              : std::string();
}

} // namespace hvcommon
