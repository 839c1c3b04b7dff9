#pragma once
// The voicemail box list: the boxes and the distribution lists that the
// engine serves and the voicemail manager edits, both kept in one file,
// data\VmBoxList.xml, one box or list a line (see VmBoxList.cpp for the form).
// Values are 8-bit texts written exactly as they stand; a box's PIN is kept
// there as the engine reads it and is never written to a log.
//
// Saving never leaves a part of a file: the new text goes to a temporary file
// that is renamed over the old one (hvwin::WriteFileAtomically), and the whole
// check-and-replace runs under an exclusive lock on data\VmBoxList.xml.lock,
// so two writers (two managers, or a manager and the engine) never mix their
// files. A save finds out when the file was replaced since this table last
// read or wrote it, and then asks its caller before it overwrites. A new
// file is made owner-and-group only (it holds the PINs); a value loses CR and
// LF, so that a box stays on its line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hvcommon {

class Logger;

struct VmbRecord {
    std::string Id;
    std::string Pin;
    std::string Name;
    std::string Ext;
    std::string Description;
    std::string EmailForward;
    std::string PhoneForward;
    std::string PagerNumber;
    std::string PagerMessage;
    std::string OnReceive;
    std::int16_t FtpUpload = 0;
    std::int16_t DeleteAfterForward = 0;
    std::string Groups; // group names joined by commas
    std::string CopyTo;
    std::int32_t MsgLenMin = 0;
    std::int32_t MsgLenMax = 0;
    std::int32_t VmbMaxSize = 0;
    std::string XmlText; // the box's line as last read or written
    std::string MsgLampState;
    std::int16_t Loaded = 0;
};

struct DistListRecord {
    std::string Id;
    std::string ListOwner;
    std::string Members; // member box ids joined by commas
};

// What identifies one version of the file: a replaced or rewritten file gets
// another inode, size or modification time.
struct VmFileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const VmFileStamp&) const = default;
};

enum class VmSaveResult {
    Saved,
    Declined, // the file had been replaced by someone else and the caller said no
    Failed, // nothing was replaced; the old file is untouched
};

class VmBoxList {
public:
    static constexpr std::int32_t kInitialUpperBound = 100;
    static constexpr std::int32_t kGrowStep = 1000;

    // `log` (may be null) gets the list's trace and error lines.
    explicit VmBoxList(Logger* log = nullptr);

    // Slots 0 .. upper bound; slot 0 holds no box, a free slot has an empty Id.
    std::vector<VmbRecord> VmbLoadArray;
    // Slots 0 .. DistListCount(); slot 0 holds no list, an empty Id is a deleted list.
    std::vector<DistListRecord> DistListArray;
    // The file's last-modified time to the second as last noted ("" when missing).
    std::string VmBoxListFileDate;

    std::int32_t UBound() const { return static_cast<std::int32_t>(VmbLoadArray.size()) - 1; }
    std::int32_t DistListCount() const { return static_cast<std::int32_t>(DistListArray.size()) - 1; }
    void SetUBound(std::int32_t upperBound); // keeps the contents that fit

    // The file this list reads and writes (a file-system path); the program
    // folder's data\VmBoxList.xml unless set.
    std::string FilePath() const;
    void SetFilePath(const std::string& fsPath) { filePath_ = fsPath; }

    // Notes the file's date, gives the box table 100 slots and loads.
    void VmailLibInit();
    // Rebuilds both tables from the file. A missing file leaves them as they
    // are (false); a file that cannot be read logs an error line (false).
    bool VmbLoadArrayLoadXML();
    // Sorts the boxes and replaces the file whole. `confirmOverwrite` is asked
    // when the file was replaced since it was last read or written through
    // this object (without one the save goes ahead).
    VmSaveResult VmbLoadArraySaveXML(const std::function<bool()>& confirmOverwrite = {});

    // The whole file's text for the tables as they stand (boxes in table
    // order), each line ended by CR LF; the lines written are kept as the
    // boxes' XmlText.
    std::string BuildFileText();

    // Whether the file now differs from the version last read or written here.
    bool FileChangedSinceNoted() const;
    const VmFileStamp& NotedStamp() const { return noted_; }
    static VmFileStamp StampOf(const std::string& fsPath);
    // The modification time to the second as a text ("" for a missing file).
    static std::string FileDateText(const std::string& fsPath);

    // Reads one box line; -1 when it holds no box id (nothing else set).
    // Every value of `out` is set anew from the line; a number element that
    // is not a whole decimal number reads as 0 and is named in `badNumber`.
    static std::int16_t VmbParseXml(const std::string& line, VmbRecord& out, std::string* badNumber = nullptr);
    static void DistListParseXml(const std::string& line, DistListRecord& out);
    // The box and list lines as the file holds them.
    static std::string VmbLine(const VmbRecord& box);
    static std::string DistListLine(const DistListRecord& list);

    // Shell sort of slots first..last by Id, ascending, ignoring ASCII case.
    void VmbLoadArraySort(std::int32_t first, std::int32_t last);
    // The first slot (1 .. upper bound) whose Id equals `id` ignoring ASCII
    // case; -1 when none. An empty id finds a free slot.
    std::int32_t VmbFind(const std::string& id) const;
    std::int32_t DistListFind(const std::string& id) const;

    // Drops the free box slots, keeping the boxes in their order (the
    // manager's table holds its boxes only).
    void CompactBoxes();

private:
    void Trace(const std::string& text) const;
    void Error(const std::string& text) const;

    Logger* log_;
    std::string filePath_;
    VmFileStamp noted_;
};

// A new message file name at the clock's present time (mmddhhnnss): with a
// box, <box>_<stamp>_1_<line>_<party>_<tail>.wav, else <stamp>_<line>_<party>.wav.
// `otherParty` is the line's called or caller number; line 1000 always gives "999".
std::string VmMsgFileNameNew(const std::string& box, std::int32_t lineId, const std::string& tail,
                             const std::string& otherParty = "");

// The flag field (between the second and third "_") and the caller field
// (after the fourth "_" up to the next "_" or ".") of a message file name.
void VmMsgFileNameParse(const std::string& name, std::string& flag, std::string& caller);

// Compares two texts ignoring ASCII letter case (<0, 0, >0).
int CompareNoCase(const std::string& a, const std::string& b);

} // namespace hvcommon
