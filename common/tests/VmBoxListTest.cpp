// The box list library: the tag-text scanners, the box list's load and save
// in its file form, look-ups, the sort, message file names, and saves by
// several writers at once.
#include <gtest/gtest.h>

#include <hvcommon/Logger.h>
#include <hvcommon/VmBoxList.h>
#include <hvcommon/VmTagText.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace hvcommon;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A logger that keeps the lines it is given.
class KeptLog : public Logger {
public:
    void TraceLog(std::int32_t, std::int32_t, const std::string& text) override { Keep(text); }
    void TraceLogError(std::int32_t, const std::string& text) override { Keep("ERROR " + text); }
    void TraceLogWrite(std::int32_t, std::int32_t, const std::string& text) override { Keep(text); }
    std::int16_t TraceLevel() const override { return 10; }
    void SetTraceLevel(std::int16_t) override {}
    void AddListener(const std::shared_ptr<LogListener>&) override {}
    void RemoveListener(const LogListener*) override {}
    std::string All() const {
        std::lock_guard<std::mutex> g(m);
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }

private:
    void Keep(const std::string& t) {
        std::lock_guard<std::mutex> g(m);
        lines.push_back(t);
    }
    mutable std::mutex m;
    std::vector<std::string> lines;
};

// A box list in the file's own form: sorted ids, every field filled in one
// box, members and groups in their element lists.
const char* kFixture =
    "<?xml version=\"1.0\"?>\r\n"
    "<VmSystem>\r\n"
    "<VoicemailBoxes>\r\n"
    "<VoicemailBox Id=\"10\"><Pin>4821</Pin><Name>Sales & Co <east></Name><Ext>210</Ext>"
    "<Description>Front desk</Description><PhoneForward>5551234</PhoneForward><PagerNumber>5559</PagerNumber>"
    "<PagerMessage>call</PagerMessage><EmailForward>sales@example.invalid</EmailForward>"
    "<OnReceive>notify.sh</OnReceive><Groups><Group>east</Group><Group>sales</Group></Groups>"
    "<CopyTo>100</CopyTo><FtpUpload>1</FtpUpload><DeleteAfterForward>0</DeleteAfterForward>"
    "<MsgLenMin>3</MsgLenMin><MsgLenMax>120</MsgLenMax><VmbMaxSize>60</VmbMaxSize></VoicemailBox>\r\n"
    "<VoicemailBox Id=\"100\"><Pin></Pin><Name>Support</Name><Ext></Ext><Description></Description>"
    "<PhoneForward></PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage><EmailForward>"
    "</EmailForward><OnReceive></OnReceive><Groups></Groups><CopyTo></CopyTo><FtpUpload>0</FtpUpload>"
    "<DeleteAfterForward>1</DeleteAfterForward><MsgLenMin>0</MsgLenMin><MsgLenMax>0</MsgLenMax>"
    "<VmbMaxSize>0</VmbMaxSize></VoicemailBox>\r\n"
    "</VoicemailBoxes>\r\n"
    "<DistributionLists>\r\n"
    "<DistributionList Id=\"7\"><ListOwner>10</ListOwner><Members><Member>10</Member><Member></Member>"
    "<Member>100</Member></Members></DistributionList>\r\n"
    "</DistributionLists>\r\n"
    "</VmSystem>\r\n";

} // namespace

TEST(VmTagText, ScannersCutTheTextBetweenTheirMarkers) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        int from; // 0: GetTextBetween
        const char* want;
    };
    const Case cases[] = {
        {"<Name>Sales</Name>", "<name>", "</NAME>", 0, "Sales"},
        {"x</b>y<b>z", "<b>", "</b>", 0, ""},
        {"VoicemailBox Id=\"\">", "VoicemailBox Id=\"", "\">", 0, ""},
        {"a(b)c(d)", "(", ")", 0, "b"},
        {"a(b)c(d)", "(", ")", 5, "d"},
        {"a(b)c(d)", "(", ")", -3, "b"},
        {"a(b)c(d)", "(", ")", 9, ""},
        {"<a>open only", "<a>", "</a>", 0, ""},
        {"<a></a>", "<a>", "</a>", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string got =
            c.from == 0 ? GetTextBetween(c.text, c.start, c.end) : GetTextBetweenFrom(c.from, c.text, c.start, c.end);
        EXPECT_EQ(got, c.want) << c.text << " from " << c.from;
    }
    EXPECT_EQ(GetXmlTagValue("<a></a>", "a"), "");
    EXPECT_EQ(GetXmlTagValue("<A>v</a><a>w</a>", "a"), "v");
    EXPECT_EQ(GetXmlTagValue("<a x=\"1\">v</a>", "a"), "");
    EXPECT_EQ(GetXmlTagValue("<a>1<a>2</a>3</a>", "a"), "1<a>2");
}

TEST(VmTagText, SectionsAreFoundInTurnWithNestingCounted) {
    struct Step {
        const char* want;
        int position;
    };
    struct Case {
        const char* text;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"<e>1</e><e>2</e>", {{"1", 5}, {"2", 13}, {"", 13}}},
        {"<e>a<e>b</e>c</e>", {{"a<e>b</e>c", 14}}},
        {"<e></e><e>x</e>", {{"", 4}, {"x", 12}}},
        {"<E>up</e>", {{"up", 6}}},
        {"<e>a<e>b</e>", {{"", 1}}},
    };
    for (const Case& c : cases) {
        std::int32_t pos = 1;
        for (const Step& s : c.steps) {
            EXPECT_EQ(GetXmlSection(c.text, pos, "e"), s.want) << c.text;
            EXPECT_EQ(pos, s.position) << c.text;
        }
    }
}

// A finder answers what a search from each position answers, the positions
// going forward and back.
TEST(VmTagText, AMarkerFinderAnswersAsASearchFromEachPosition) {
    const std::string text = "<ab>x<AB><ab>yy<aB>z<ab";
    struct Case {
        const char* marker;
        std::vector<std::int32_t> starts;
    } cases[] = {
        {"<ab>", {1, 2, 6, 3, 10, 11, 24, 1, 30, -4, 15, 14}},
        {"<ab", {0, 21, 22, 5, 23, 1, 21}},
        {"zz", {1, 5, 2}},
        {"", {1, 7, 3}},
    };
    for (const Case& c : cases) {
        MarkerFinder finder(text, c.marker);
        for (std::int32_t start : c.starts)
            EXPECT_EQ(finder.From(start), InStrNoCase(start, text, c.marker)) << c.marker << " from " << start;
    }
}

// Tens of thousands of nested sections, or of start tags without their end
// tags, are read in one pass (a search per tag to the end of the text took
// minutes): the generous bound only catches that.
TEST(VmTagText, DeepNestingAndUnclosedTagsAreReadInOnePass) {
    constexpr int kDepth = 64000;
    std::string nested;
    for (int i = 0; i < kDepth; ++i) nested += "<OutDialEntry>";
    nested += "<PhoneNumber>1</PhoneNumber>";
    for (int i = 0; i < kDepth; ++i) nested += "</OutDialEntry>";
    std::string unclosed;
    for (int i = 0; i < kDepth; ++i) unclosed += "<OutDialEntry><e>";
    const auto began = std::chrono::steady_clock::now();
    std::int32_t pos = 1;
    const std::string entry = GetXmlSection(nested, pos, "OutDialEntry");
    EXPECT_EQ(entry.size(), nested.size() - 14 - 15);
    EXPECT_EQ(pos, static_cast<std::int32_t>(nested.size()) - 14);
    // Not closed: nothing, and the position stays.
    pos = 1;
    EXPECT_EQ(GetXmlSection(unclosed, pos, "e"), "");
    EXPECT_EQ(pos, 1);
    MarkerFinder opens(unclosed, "<OutDialEntry>"), closes(unclosed, "</OutDialEntry>");
    int found = 0;
    for (std::int32_t p = opens.From(1); p > 0; p = opens.From(p + 1)) {
        ++found;
        EXPECT_EQ(closes.From(p), 0);
    }
    EXPECT_EQ(found, kDepth);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
}

TEST(VmBoxList, LoadAndSaveKeepTheFileByteForByte) {
    hvtesting::TempProgramFolder home;
    const std::string path = home.WriteFile("data\\VmBoxList.xml", kFixture, hvtesting::LineEnds::AsGiven);
    KeptLog log;
    VmBoxList list(&log);
    list.VmailLibInit();
    ASSERT_EQ(list.VmbFind("10"), 1);
    ASSERT_EQ(list.VmbFind("100"), 2);
    const VmbRecord& b = list.VmbLoadArray[1];
    EXPECT_EQ(b.Pin, "4821");
    EXPECT_EQ(b.Name, "Sales & Co <east>");
    EXPECT_EQ(b.Groups, "east,sales");
    EXPECT_EQ(b.FtpUpload, 1);
    EXPECT_EQ(b.MsgLenMax, 120);
    EXPECT_EQ(b.Loaded, 1);
    EXPECT_EQ(list.VmbLoadArray[2].DeleteAfterForward, 1);
    ASSERT_EQ(list.DistListCount(), 1);
    EXPECT_EQ(list.DistListArray[1].Members, "10,,100");
    EXPECT_EQ(list.DistListArray[1].ListOwner, "10");
    EXPECT_EQ(list.UBound(), VmBoxList::kInitialUpperBound);
    // The PIN is kept in the file, never in the log.
    EXPECT_EQ(log.All().find("4821"), std::string::npos);
    EXPECT_NE(log.All().find("vm    vmb 100 vmbLoadArrayIdx=2"), std::string::npos);

    std::remove(path.c_str());
    ASSERT_EQ(list.VmbLoadArraySaveXML(), VmSaveResult::Saved);
    EXPECT_EQ(ReadAll(path), kFixture);
    EXPECT_EQ(list.VmbLoadArray[list.VmbFind("10")].XmlText.substr(0, 27), "<VoicemailBox Id=\"10\"><Pin>");
    // A new file holds PINs: no one outside the owner's group may read it.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07, 0u);
}

TEST(VmBoxList, LinesAreReadAsTheirFormSays) {
    hvtesting::TempProgramFolder home;
    home.WriteFile("data\\VmBoxList.xml",
                   "<VoicemailBox Id=\"A1\"><Name>first</Name><MsgLenMax>120</MsgLenMax></VoicemailBox>\n"
                   "<VoicemailBox Id=\"B2\"><Name>bad</Name><MsgLenMin>x9</MsgLenMin><VmbMaxSize>30</VmbMaxSize>"
                   "</VoicemailBox>\n"
                   "<VoicemailBox Id=\"a1\"><Name>second</Name><MsgLenMin>5</MsgLenMin></VoicemailBox>\n"
                   "<DistributionList Id=\"9\"><VoicemailBox Id=\"55\"><Members></Members></DistributionList>\n"
                   "<VoicemailBox Id=\"100\"></VoicemailBox>\n"
                   "<VoicemailBox Id=\"200\"><Groups><Group>a</Group><GROUP>b</group></Groups></VoicemailBox>\n",
                   hvtesting::LineEnds::AsGiven);
    KeptLog log;
    VmBoxList list(&log);
    list.VmailLibInit();
    // A later line with the same id (any case) fills the earlier box's slot anew.
    EXPECT_EQ(list.VmbFind("a1"), 1);
    EXPECT_EQ(list.VmbLoadArray[1].Id, "a1");
    EXPECT_EQ(list.VmbLoadArray[1].Name, "second");
    EXPECT_EQ(list.VmbLoadArray[1].MsgLenMin, 5);
    EXPECT_EQ(list.VmbLoadArray[1].MsgLenMax, 0);
    // A bad number reads as 0 with an error line; nothing leaks from the box before.
    const VmbRecord& bad = list.VmbLoadArray[list.VmbFind("B2")];
    EXPECT_EQ(bad.MsgLenMin, 0);
    EXPECT_EQ(bad.VmbMaxSize, 30);
    EXPECT_NE(log.All().find("ERROR VmbLoadArrayLoadXML: box B2: not a whole number in MsgLenMin"), std::string::npos);
    // A distribution-list line is never a box.
    EXPECT_EQ(list.VmbFind("55"), -1);
    ASSERT_EQ(list.DistListCount(), 1);
    EXPECT_EQ(list.DistListArray[1].Members, "");
    const VmbRecord& empty = list.VmbLoadArray[list.VmbFind("100")];
    EXPECT_EQ(empty.Name, "");
    EXPECT_EQ(empty.FtpUpload + empty.DeleteAfterForward + empty.MsgLenMin + empty.MsgLenMax + empty.VmbMaxSize, 0);
    EXPECT_EQ(list.VmbLoadArray[list.VmbFind("200")].Groups, "a,b");
    // An empty id finds a free slot.
    EXPECT_GT(list.VmbFind(""), 0);
    EXPECT_EQ(list.DistListFind("nine"), -1);
}

// A list of eighty thousand boxes loads whole, a repeated id in any case
// still filling the earlier box's slot. How the load's time grows with the
// list (one pass, not a search of the table for each box) is the
// benchmark's (BM_BoxListLoad).
TEST(VmBoxList, ALargeListLoadsWhole) {
    constexpr int kBoxes = 80000;
    std::string text = "<?xml version=\"1.0\"?>\r\n<VmSystem>\r\n<VoicemailBoxes>\r\n";
    for (int i = 1; i <= kBoxes; ++i)
        text += "<VoicemailBox Id=\"B" + std::to_string(i) + "\"><Name>n" + std::to_string(i) +
            "</Name></VoicemailBox>\r\n";
    text += "<VoicemailBox Id=\"b7\"><Name>again</Name></VoicemailBox>\r\n</VoicemailBoxes>\r\n</VmSystem>\r\n";
    hvtesting::TempProgramFolder home;
    home.WriteFile("data\\VmBoxList.xml", text, hvtesting::LineEnds::AsGiven);
    VmBoxList list(nullptr);
    list.VmailLibInit();
    EXPECT_EQ(list.VmbLoadArray[1].Id, "B1");
    EXPECT_EQ(list.VmbLoadArray[kBoxes].Id, "B" + std::to_string(kBoxes));
    EXPECT_EQ(list.VmbLoadArray[7].Id, "b7");
    EXPECT_EQ(list.VmbLoadArray[7].Name, "again");
    EXPECT_TRUE(list.VmbLoadArray[kBoxes + 1].Id.empty());
}

TEST(VmBoxList, GroupsAndMembersAreWrittenAsTheirElements) {
    struct Case {
        const char* groups;
        const char* groupsXml;
    };
    const Case groupCases[] = {
        {"a;b|c d", "<Groups><Group>a</Group><Group>b</Group><Group>c</Group><Group>d</Group></Groups>"},
        {"a,,b", "<Groups><Group>a</Group><Group>b</Group></Groups>"},
        {"", "<Groups></Groups>"},
    };
    for (const Case& c : groupCases) {
        VmbRecord b;
        b.Id = "1";
        b.Groups = c.groups;
        EXPECT_NE(VmBoxList::VmbLine(b).find(c.groupsXml), std::string::npos) << c.groups;
    }
    const Case memberCases[] = {
        {"a,,b", "<Members><Member>a</Member><Member></Member><Member>b</Member></Members>"},
        {"101, 102 ,103", "<Members><Member>101</Member><Member>102</Member><Member>103</Member></Members>"},
        {"", "<Members></Members>"},
    };
    for (const Case& c : memberCases) {
        DistListRecord l{"5", "1", c.groups};
        const std::string line = VmBoxList::DistListLine(l);
        EXPECT_NE(line.find(c.groupsXml), std::string::npos) << c.groups;
        DistListRecord back;
        VmBoxList::DistListParseXml(line, back);
        EXPECT_EQ(back.Id, "5");
    }
    // A line break inside a value would split the box's line: it is dropped.
    VmbRecord b;
    b.Id = "3";
    b.Name = "two\r\nlines";
    const std::string line = VmBoxList::VmbLine(b);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    VmbRecord back;
    ASSERT_EQ(VmBoxList::VmbParseXml(line, back), 0);
    EXPECT_EQ(back.Name, "twolines");
    EXPECT_EQ(VmBoxList::VmbParseXml("<VmSystem>", back), -1);
}

TEST(VmBoxList, SaveSortsIdsAsTextAndLeavesOutEmptyEntries) {
    hvtesting::TempProgramFolder home;
    VmBoxList list;
    list.SetUBound(20);
    const char* ids[] = {"9", "", "10", "b", "100", "A", "", "0", "55", "5", "77", "3", "2", "1", "x", "z"};
    for (std::size_t i = 0; i < std::size(ids); ++i) list.VmbLoadArray[i + 1].Id = ids[i];
    list.DistListArray.push_back({"", "1", "2"});
    list.DistListArray.push_back({"8", "1", "2"});
    ASSERT_EQ(list.VmbLoadArraySaveXML(), VmSaveResult::Saved);
    std::vector<std::string> order;
    for (int i = 1; i <= list.UBound(); ++i)
        if (!list.VmbLoadArray[i].Id.empty()) order.push_back(list.VmbLoadArray[i].Id);
    const std::vector<std::string> want = {"0", "1", "10", "100", "2", "3", "5", "55", "77", "9", "A", "b", "x", "z"};
    EXPECT_EQ(order, want);
    // Free slots move to the front.
    EXPECT_TRUE(list.VmbLoadArray[1].Id.empty());
    const std::string text = ReadAll(list.FilePath());
    EXPECT_LT(text.find("Id=\"10\""), text.find("Id=\"100\""));
    EXPECT_LT(text.find("Id=\"100\""), text.find("Id=\"9\""));
    EXPECT_EQ(text.find("Id=\"\""), std::string::npos);
    EXPECT_NE(text.find("<DistributionList Id=\"8\">"), std::string::npos);
}

TEST(VmBoxList, MessageFileNamesAreMadeAndSplit) {
    hvtesting::ScopedFixedClock clock(VbDateFromParts(2026, 3, 7, 14, 3, 9));
    EXPECT_EQ(VmMsgFileNameNew("", 5, "", "5551234"), "0307140309_5_5551234.wav");
    EXPECT_EQ(VmMsgFileNameNew("200", 5, "x", "5551234"), "200_0307140309_1_5_5551234_x.wav");
    EXPECT_EQ(VmMsgFileNameNew("200", 1000, "", "5551234"), "200_0307140309_1_1000_999_.wav");
    struct Case {
        const char* name;
        const char* flag;
        const char* caller;
    };
    const Case cases[] = {
        {"101_0305140312_1_3_123_x.wav", "1", "123"},
        {"101_0305140312_0_3_123.wav", "0", "123"},
        {"200_0307140309_1_1000_999_.wav", "1", "999"},
        {"101_0305140312.wav", "", ""},
        {"noparts.wav", "", ""},
    };
    for (const Case& c : cases) {
        std::string flag = "?", caller = "?";
        VmMsgFileNameParse(c.name, flag, caller);
        EXPECT_EQ(flag, c.flag) << c.name;
        EXPECT_EQ(caller, c.caller) << c.name;
    }
}

TEST(VmBoxList, ASaveOverANewerFileAsksFirst) {
    hvtesting::TempProgramFolder home;
    const std::string path = home.WriteFile("data\\VmBoxList.xml", kFixture, hvtesting::LineEnds::AsGiven);
    VmBoxList mine, theirs;
    mine.VmailLibInit();
    theirs.VmailLibInit();
    theirs.VmbLoadArray[theirs.VmbFind("100")].Name = "Theirs";
    ASSERT_EQ(theirs.VmbLoadArraySaveXML(), VmSaveResult::Saved);
    const std::string theirText = ReadAll(path);
    mine.VmbLoadArray[mine.VmbFind("100")].Name = "Mine";
    int asked = 0;
    EXPECT_EQ(mine.VmbLoadArraySaveXML([&] {
        ++asked;
        return false;
    }),
              VmSaveResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadAll(path), theirText);
    EXPECT_EQ(mine.VmbLoadArraySaveXML([&] {
        ++asked;
        return true;
    }),
              VmSaveResult::Saved);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(ReadAll(path).find("<Name>Mine</Name>"), std::string::npos);
    // Its own last write is not a newer file: no question.
    EXPECT_EQ(mine.VmbLoadArraySaveXML([&] {
        ++asked;
        return false;
    }),
              VmSaveResult::Saved);
    EXPECT_EQ(asked, 2);
}

TEST(VmBoxList, AFailedSaveLeavesTheOldFile) {
    hvtesting::TempProgramFolder home;
    const std::string path = home.WriteFile("data\\VmBoxList.xml", kFixture, hvtesting::LineEnds::AsGiven);
    VmBoxList list;
    list.VmailLibInit();
    list.VmbLoadArray[list.VmbFind("10")].Name = "changed";
    // A file-size limit below the list's size makes the write fail, as a full
    // disk would.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const VmSaveResult r = list.VmbLoadArraySaveXML();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(r, VmSaveResult::Failed);
    EXPECT_EQ(ReadAll(path), kFixture);
}

// Writers in several processes and threads save whole lists of different
// sizes at once while a reader keeps reading: every read is one writer's
// whole file, and the last file is whole.
TEST(VmBoxList, SavesAtOnceNeverLeaveAPartOrAMixOfFiles) {
    hvtesting::TempProgramFolder home;
    auto textOf = [](int writer) {
        VmBoxList l;
        l.SetUBound(40 * (writer + 1));
        for (int i = 1; i <= l.UBound(); ++i) {
            l.VmbLoadArray[i].Id = std::to_string(1000 + i);
            l.VmbLoadArray[i].Name = "writer " + std::to_string(writer);
        }
        return l;
    };
    std::vector<std::string> whole;
    for (int w = 0; w < 4; ++w) {
        VmBoxList l = textOf(w);
        l.VmbLoadArraySort(1, l.UBound());
        whole.push_back(l.BuildFileText());
    }
    const std::string path = VmBoxList().FilePath();
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            VmBoxList l = textOf(w);
            for (int n = 0; n < 40; ++n)
                if (l.VmbLoadArraySaveXML([] { return true; }) != VmSaveResult::Saved) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    std::atomic<bool> bad{false};
    std::atomic<int> threadsLeft{2};
    std::vector<std::thread> threads;
    for (int w = 2; w < 4; ++w)
        threads.emplace_back([&, w] {
            VmBoxList l = textOf(w);
            for (int n = 0; n < 40; ++n)
                if (l.VmbLoadArraySaveXML([] { return true; }) != VmSaveResult::Saved) bad = true;
            --threadsLeft;
        });
    int reads = 0, mixed = 0;
    std::vector<int> statuses;
    while (threadsLeft > 0 || statuses.size() < children.size()) {
        for (pid_t pid : children) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) statuses.push_back(status);
        }
        const std::string text = ReadAll(path);
        if (text.empty()) continue;
        ++reads;
        if (std::find(whole.begin(), whole.end(), text) == whole.end()) ++mixed;
    }
    for (auto& t : threads) t.join();
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(bad);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_NE(std::find(whole.begin(), whole.end(), ReadAll(path)), whole.end());
}
