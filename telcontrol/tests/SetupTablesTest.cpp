// The word tables of the call set-up blocks, the choice of block, and the
// tone table: standard tone names, tone event flags and the storing of a
// line's tones.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <hvtesting/TempProgramFolder.h>

#include "LineRecords.h"
#include "SetupBlocks.h"
#include "Tones.h"
#include "TraceLog.h"

namespace {

using zktel::LineInfo;

// Fixture with one line record and a log in a temporary folder. A test puts configuration words
// into the record, lets the parser fill a block, and compares both the block's members and the
// warnings that NewLog returns.
class SetupTables : public ::testing::Test {
protected:
    void SetUp() override { log.SetLevels(10, folder.Root() + "/zk", ".log", 0, ""); }
    // The log's lines written since the last call.
    std::string NewLog() {
        // Writes out what the log still holds in memory; without it the file read below could lack
        // the newest lines.
        log.SaveOnce();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::ifstream in(log.FileName(local), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string all = s.str();
        // substr throws when the start lies past the end. The min prevents that if the file is
        // shorter than what was read before, as when the date in the file name changes: with 500
        // bytes seen and a new file of 80, the result is empty.
        std::string fresh = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return fresh;
    }

    // Declared before the log on purpose to keep: members are destroyed in reverse order, so the
    // log goes first, while its folder still exists.
    hvtesting::TempProgramFolder folder;
    zktel::TraceLog log;
    LineInfo record{0};
    // Bytes of the log file already returned by NewLog.
    std::size_t seen = 0;
};

// One row: the word to store under a key, and the value expected in one member of the block. The
// reader takes a void pointer so that the ISDN and the GlobalCall tests can share the type; it
// casts back, so it must be given the kind of block it was written for.
struct WordCase {
    int key;
    std::string word;
    std::function<int(const void*)> member;
    int expected;
    bool miss; // the word is in no table: the default and the key's warning
};

TEST_F(SetupTables, TheIsdnWordsGiveTheirValuesAndAMissGivesTheDefaultWithAWarning) {
    // Turns a pointer to a member into a reader for that member. Reading as int lets members of
    // different types be compared with one expected value.
    const auto cc = [](auto field) {
        return [field](const void* b) { return int(static_cast<const MAKECALL_BLK*>(b)->*field); };
    };
    // Words match in either case but only as a whole: "SPEECH" and "64KBPS" miss without their
    // prefixes. A miss can give the same value as a hit. For key 3, "ISDN_NOTUSED" is a word of
    // the table and gives 255, and an empty text gives 255 as the default, so only the warning
    // tells them apart.
    const WordCase cases[] = {
        {0, "bear_cap_video", cc(&MAKECALL_BLK::BC_xfer_cap), 24, false},
        {0, "SPEECH", cc(&MAKECALL_BLK::BC_xfer_cap), 0, true},
        {1, "ISDN_ITM_PACKET", cc(&MAKECALL_BLK::BC_xfer_mode), 2, false},
        {1, "", cc(&MAKECALL_BLK::BC_xfer_mode), 0, true},
        {2, "BEAR_RATE_384KBPS", cc(&MAKECALL_BLK::BC_xfer_rate), 19, false},
        {2, "64KBPS", cc(&MAKECALL_BLK::BC_xfer_rate), 16, true},
        {3, "ISDN_UIL1_G711ALAW", cc(&MAKECALL_BLK::usrinfo_layer1_protocol), 3, false},
        {3, "ISDN_NOTUSED", cc(&MAKECALL_BLK::usrinfo_layer1_protocol), 255, false},
        {3, "", cc(&MAKECALL_BLK::usrinfo_layer1_protocol), 255, true},
        {4, "ISDN_UR_56000", cc(&MAKECALL_BLK::usr_rate), 15, false},
        {4, "56000", cc(&MAKECALL_BLK::usr_rate), 255, true},
        {5, "INTL_NUMBER", cc(&MAKECALL_BLK::destination_number_type), 1, false},
        {5, "x", cc(&MAKECALL_BLK::destination_number_type), 2, true},
        {6, "PRIVATE_NUMB_PLAN", cc(&MAKECALL_BLK::destination_number_plan), 9, false},
        {6, "x", cc(&MAKECALL_BLK::destination_number_plan), 0, true},
        {7, "IA_5_FORMAT", cc(&MAKECALL_BLK::destination_sub_number_type), 80, false},
        {7, "x", cc(&MAKECALL_BLK::destination_sub_number_type), 0, true},
        {8, "LOC_NUMBER", cc(&MAKECALL_BLK::origination_number_type), 4, false},
        {8, "x", cc(&MAKECALL_BLK::origination_number_type), 2, true},
        {9, "ISDN_NUMB_PLAN", cc(&MAKECALL_BLK::origination_number_plan), 1, false},
        {9, "x", cc(&MAKECALL_BLK::origination_number_plan), 0, true},
        {13, "ISDN_SERVICE", cc(&MAKECALL_BLK::facility_feature_service), 1, false},
        {13, "x", cc(&MAKECALL_BLK::facility_feature_service), 255, true},
        {14, "ISDN_CPN_PREF", cc(&MAKECALL_BLK::facility_coding_value), 1, false},
        {14, "isdn_sdn", cc(&MAKECALL_BLK::facility_coding_value), 1, false},
        {14, "ISDN_ATT_MULTIQ", cc(&MAKECALL_BLK::facility_coding_value), 16, false},
        {14, "ISDN_NOTUSED", cc(&MAKECALL_BLK::facility_coding_value), 255, false},
        {14, "x", cc(&MAKECALL_BLK::facility_coding_value), 255, true},
    };
    // Warning text by key. The loop uses at(), which throws for an absent key, so a new key in the
    // rows above needs its text here.
    const std::map<int, std::string> warnings = {
        {0, "WARN  cc.BC_xfer_cap NO MATCH - default used"},
        {1, "WARN  cc.BC_xfer_mode NO MATCH - default used"},
        {2, "WARN  cc.BC_xfer_rate NO MATCH - default used"},
        {3, "WARN  cc.usrinfo_layer1_protocol NO MATCH - default used"},
        {4, "WARN  cc.usr_rate NO MATCH - default used"},
        {5, "WARN  cc.destination_number_type NO MATCH - default used"},
        {6, "WARN  cc.destination_number_plan NO MATCH - default used"},
        {7, "WARN  cc.destination_sub_number_type NO MATCH - default used"},
        {8, "WARN  cc.origination_number_type NO MATCH - default used"},
        {9, "WARN  cc.origination_number_plan NO MATCH - default used"},
        {13, "WARN  cc.facility_feature_service NO MATCH - default used"},
        {14, "WARN  cc.facility_coding_value NO MATCH - default used"},
    };
    for (const WordCase& c : cases) {
        // Adds the key and the word to each failure message, as the checks in the loop look the
        // same for all rows.
        SCOPED_TRACE(std::string(zktel::kIsdnDefccKeys[c.key]) + "=" + c.word);
        // Resets every key, so that the word of the previous row does not stay behind and only the
        // key under test varies.
        for (std::string& t : record.sIsdnDefcc) t = "ISDN_NOTUSED";
        record.sIsdnDefcc[c.key] = c.word;
        // Throws away what was logged so far. A warning found after the parse then comes from this
        // row and not from an earlier one.
        NewLog();
        MAKECALL_BLK block{};
        ASSERT_TRUE(zktel::ParseIsdnDefcc(log, record, block, "5551234", "", "7001", "", nullptr));
        EXPECT_EQ(c.member(&block), c.expected);
        const std::string text = NewLog();
        // Checks both ways: the warning has to be there on a miss and absent on a hit. Only this
        // key's text is looked for, as the filler words may bring warnings of other keys.
        EXPECT_EQ(text.find(warnings.at(c.key)) != std::string::npos, c.miss) << text;
    }
}

TEST_F(SetupTables, TheIsdnBlockFillsItsFixedMembersAndNeverSendsAWordAsTheCallingNumber) {
    MAKECALL_BLK block{};
    // The four texts are the called number, its sub-address, the calling number and its
    // sub-address. The reason pointer may be null when the caller does not want the text.
    ASSERT_TRUE(zktel::ParseIsdnDefcc(log, record, block, "555", "12", "7001", "34", nullptr));
    EXPECT_STREQ(block.destination_sub_phone_number, "12");
    EXPECT_STREQ(block.origination_phone_number, "7001");
    EXPECT_STREQ(block.origination_sub_phone_number, "34");
    // These members have no word of their own in the table test above; they get the same values
    // whatever the call.
    EXPECT_EQ(block.destination_sub_number_plan, 255);
    EXPECT_EQ(block.origination_sub_number_type, 0);
    EXPECT_EQ(block.origination_sub_number_plan, 255);
    EXPECT_EQ(block.usrinfo_bufp_fill, 255);
    // The reserved bytes are not simply zero: the fourth to the seventh must be 0xFF. The block
    // starts zeroed, so the parser has to write those four.
    const unsigned char rest[15] = {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(block.rfu[i], rest[i]) << i;
    // These words stand for "no number given" and must leave the member empty, in whatever case
    // they are written. Since the block is reused, this also shows that the "7001" of the earlier
    // call is cleared.
    for (const char* word : {"none", "default", "DEFAULT", "None"}) {
        ASSERT_TRUE(zktel::ParseIsdnDefcc(log, record, block, "555", "", word, "", nullptr));
        EXPECT_STREQ(block.origination_phone_number, "") << word;
    }
    std::string why;
    // The limit from both sides: 31 characters still fit and 32 are refused. The number is refused
    // whole and not cut short, since a shortened one would be another number.
    EXPECT_TRUE(zktel::ParseIsdnDefcc(log, record, block, "555", "", std::string(31, '1'), "", &why));
    EXPECT_FALSE(zktel::ParseIsdnDefcc(log, record, block, "555", "", std::string(32, '1'), "", &why));
    EXPECT_EQ(why, "calling number longer than 31 characters");
    // The same limit holds for a sub-address, and the reason names the text that was too long.
    EXPECT_FALSE(zktel::ParseIsdnDefcc(log, record, block, "555", std::string(40, '2'), "", "", &why));
    EXPECT_EQ(why, "destination sub-address longer than 31 characters");
}

TEST_F(SetupTables, TheGlobalCallWordsGiveTheirValuesAndAMissGivesTheDefaultWithAWarning) {
    using B = GCLIB_MAKECALL_BLK;
    // As in the ISDN test, with two things to know. Key 12 is read as a number and not looked up:
    // " -2" becomes 254, which is 256 - 2 in an unsigned byte, and "x3" becomes 0 without counting
    // as a miss. For key 5, "UNKNOWN" and a miss both give 1, so the warning decides.
    const WordCase cases[] = {
        {1, "intl", [](const void* b) { return int(static_cast<const B*>(b)->destination.address_type); }, 3, false},
        {1, "x", [](const void* b) { return int(static_cast<const B*>(b)->destination.address_type); }, 2, true},
        {2, "PRIVATE", [](const void* b) { return int(static_cast<const B*>(b)->destination.address_plan); }, 4, false},
        {2, "x", [](const void* b) { return int(static_cast<const B*>(b)->destination.address_plan); }, 1, true},
        {4, "IA5", [](const void* b) { return int(static_cast<const B*>(b)->destination.sub_address_type); }, 4, false},
        {4, "x", [](const void* b) { return int(static_cast<const B*>(b)->destination.sub_address_type); }, 1, true},
        {5, "UNKNOWN", [](const void* b) { return int(static_cast<const B*>(b)->destination.sub_address_plan); }, 1,
         false},
        {5, "ISDN", [](const void* b) { return int(static_cast<const B*>(b)->destination.sub_address_plan); }, 1, true},
        {7, "EMAIL", [](const void* b) { return int(static_cast<const B*>(b)->origination.address_type); }, 8, false},
        {7, "x", [](const void* b) { return int(static_cast<const B*>(b)->origination.address_type); }, 2, true},
        {8, "TELEPHONY", [](const void* b) { return int(static_cast<const B*>(b)->origination.address_plan); }, 3,
         false},
        {8, "x", [](const void* b) { return int(static_cast<const B*>(b)->origination.address_plan); }, 1, true},
        {10, "USER", [](const void* b) { return int(static_cast<const B*>(b)->origination.sub_address_type); }, 3,
         false},
        {10, "x", [](const void* b) { return int(static_cast<const B*>(b)->origination.sub_address_type); }, 1, true},
        {11, "x", [](const void* b) { return int(static_cast<const B*>(b)->origination.sub_address_plan); }, 1, true},
        {12, "3", [](const void* b) { return int(static_cast<const B*>(b)->chan_info.medium_id); }, 3, false},
        {12, " -2", [](const void* b) { return int(static_cast<const B*>(b)->chan_info.medium_id); }, 254, false},
        {12, "x3", [](const void* b) { return int(static_cast<const B*>(b)->chan_info.medium_id); }, 0, false},
        {13, "EXCL", [](const void* b) { return int(static_cast<const B*>(b)->chan_info.medium_sel); }, 2, false},
        {13, "x", [](const void* b) { return int(static_cast<const B*>(b)->chan_info.medium_sel); }, 1, true},
        {14, "VPN", [](const void* b) { return int(static_cast<const B*>(b)->call_info.category); }, 10, false},
        {14, "x", [](const void* b) { return int(static_cast<const B*>(b)->call_info.category); }, 1, true},
        {15, "overlap", [](const void* b) { return int(static_cast<const B*>(b)->call_info.address_info); }, 2, false},
        {15, "x", [](const void* b) { return int(static_cast<const B*>(b)->call_info.address_info); }, 1, true},
    };
    const std::map<int, std::string> warnings = {
        {1, "WARN  gc.dest.address_type NO MATCH - default used"},
        {2, "WARN  gc.dest.address_plan NO MATCH - default used"},
        {4, "WARN  gc.dest.sub_address_type NO MATCH - default used"},
        {5, "WARN  gc.dest.sub_address_plan NO MATCH - default used"},
        {7, "WARN  gc.address_type NO MATCH - default used"},
        {8, "WARN  gc.orig.address_plan NO MATCH - default used"},
        {10, "WARN  gc.sub_address_type NO MATCH - default used"},
        {11, "WARN  gc.orig.sub_address_plan NO MATCH - default used"},
        {13, "WARN  gc.medium_sel NO MATCH - default used"},
        {14, "WARN  gc.address_info NO MATCH - default used"},
        {15, "WARN  gc.category NO MATCH - default used"},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::string(zktel::kIsdnDefgcKeys[c.key]) + "=" + c.word);
        // The other keys are left empty here, where the ISDN test fills them with a word.
        for (std::string& t : record.sIsdnDefgc) t = "";
        record.sIsdnDefgc[c.key] = c.word;
        NewLog();
        GCLIB_MAKECALL_BLK block{};
        ASSERT_TRUE(zktel::ParseIsdnDefgc(log, record, block, "5551234", "", "7001", "", nullptr));
        EXPECT_EQ(c.member(&block), c.expected);
        const std::string text = NewLog();
        // Key 12 takes a number and has no warning text in the map, so its rows check the value
        // only. The count also keeps at() from throwing.
        if (warnings.count(c.key)) {
            EXPECT_EQ(text.find(warnings.at(c.key)) != std::string::npos, c.miss) << text;
        }
        // No row configures extra data, so the pointer has to stay null.
        EXPECT_EQ(block.ext_datap, nullptr);
    }
}

TEST_F(SetupTables, TheGlobalCallBlockTakesTheConfiguredAddressesForTheWordDefault) {
    // Keys 0, 3, 6 and 9 hold the configured called address, its sub-address, the calling address
    // and its sub-address.
    record.sIsdnDefgc[0] = "7777";
    record.sIsdnDefgc[3] = "11";
    record.sIsdnDefgc[6] = "8000";
    record.sIsdnDefgc[9] = "22";
    GCLIB_MAKECALL_BLK block{};
    // All four texts are the word "default" in different cases, and each is replaced by its own
    // configured value.
    ASSERT_TRUE(zktel::ParseIsdnDefgc(log, record, block, "DeFault", "default", "DEFAULT", "default", nullptr));
    EXPECT_STREQ(block.destination.address, "7777");
    EXPECT_STREQ(block.destination.sub_address, "11");
    EXPECT_STREQ(block.origination.address, "8000");
    EXPECT_STREQ(block.origination.sub_address, "22");
    // The log shows the value used and, in brackets, the text that was passed in, so a replaced
    // address can be traced.
    EXPECT_NE(NewLog().find("      gc.orig.sub_address=22 [pCIDsubaddress=default]"), std::string::npos);
    // The same block and configuration again, now with real numbers. They win over the configured
    // ones, and an empty sub-address stays empty: only the word "default" brings in the configured
    // "11".
    ASSERT_TRUE(zktel::ParseIsdnDefgc(log, record, block, "5551234", "", "7001", "", nullptr));
    EXPECT_STREQ(block.destination.address, "5551234");
    EXPECT_STREQ(block.origination.address, "7001");
    EXPECT_STREQ(block.destination.sub_address, "");
    std::string why;
    // One character over the limit of 127, which is larger here than the 31 of the ISDN block.
    EXPECT_FALSE(zktel::ParseIsdnDefgc(log, record, block, "5551234", "", std::string(128, '1'), "", &why));
    EXPECT_EQ(why, "calling number longer than 127 characters");
}

TEST(SetupBlockChoice, TheDefsrcWordAndTheBoardChooseTheBlock) {
    using zktel::SetupBlockKind;
    // The word "cc" gives the Cc block only together with CT_DFSPAN; with CT_DFDM3 it gives the Gc
    // block. "gc" gives Gc for both families. Case does not matter, but spaces are not trimmed, so
    // " gc" chooses no block, like an empty or unknown word.
    const struct {
        const char* defsrc;
        int family;
        SetupBlockKind kind;
    } cases[] = {
        {"cc", CT_DFSPAN, SetupBlockKind::Cc}, {"CC", CT_DFSPAN, SetupBlockKind::Cc},
        {"cc", CT_DFDM3, SetupBlockKind::Gc},  {"gc", CT_DFSPAN, SetupBlockKind::Gc},
        {"Gc", CT_DFDM3, SetupBlockKind::Gc},  {"none", CT_DFSPAN, SetupBlockKind::None},
        {"", CT_DFDM3, SetupBlockKind::None},  {" gc", CT_DFSPAN, SetupBlockKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(zktel::ChooseSetupBlock(nullptr, 0, c.defsrc, c.family), c.kind) << c.defsrc;
    // These positions are the keys used in the tables above, for example 14 for the coding value.
    // An unknown name gives -1, which must not be used as an index.
    EXPECT_EQ(zktel::IsdnDefccIndex("CC_FACILITY_CODING_VALUE"), 14);
    EXPECT_EQ(zktel::IsdnDefgcIndex("gc_ext_data"), 16);
    EXPECT_EQ(zktel::IsdnDefgcIndex("gc_none"), -1);
}

TEST(ToneTable, StandardToneNamesAreExactAndEveryOtherNameIsAUserTone) {
    // Two ids have two names each: 250 is TID_FIRST and TID_DIAL_LCL, 259 is TID_FAX2 and
    // TID_LAST. The last rows give 0, meaning no standard tone: another case, a trailing space, an
    // empty name and a name cut short.
    const struct {
        const char* name;
        int id;
    } cases[] = {
        {"TID_FIRST", 250},  {"TID_DIAL_LCL", 250}, {"TID_DIAL_INTL", 251}, {"TID_DIAL_XTRA", 252},  {"TID_BUSY1", 253},
        {"TID_RNGBK1", 254}, {"TID_BUSY2", 255},    {"TID_RNGBK2", 256},    {"TID_DISCONNECT", 257}, {"TID_FAX1", 258},
        {"TID_FAX2", 259},   {"TID_LAST", 259},     {"tid_busy1", 0},       {"TID_BUSY1 ", 0},       {"", 0},
        {"TID_BUSY", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(zktel::DlgcToneIdFromName(c.name), c.id) << c.name;
}

TEST(ToneTable, TheFlagTextsGiveTheToneEventsToTurnOffAndOn) {
    // An empty text has two meanings. With both empty, the defaults apply, TONEOFF to disable and
    // TONEON to enable; with only one empty, that side gets 0. One text may name both events, and
    // a word that names neither gives 0.
    const struct {
        const char* disable;
        const char* enable;
        int disableFlags, enableFlags;
    } cases[] = {
        {"", "", TONEOFF, TONEON},   {"", "TONEON", 0, TONEON},
        {"TONEOFF", "", TONEOFF, 0}, {"toneoff|toneon", "TONEON", TONEOFF | TONEON, TONEON},
        {"none", "none", 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, a value no row expects, so a side that the function leaves unwritten
        // cannot pass as 0.
        std::int32_t disable = -1, enable = -1;
        zktel::ToneFlagsFromTexts(c.disable, c.enable, disable, enable);
        EXPECT_EQ(disable, c.disableFlags) << c.disable << "/" << c.enable;
        EXPECT_EQ(enable, c.enableFlags) << c.disable << "/" << c.enable;
    }
}

TEST_F(SetupTables, TonesTakeTheirEntriesAndTheLaterDefinitionOfAnIdWins) {
    // Number of user tones stored so far. StoreToneDef raises it and derives the next id from it,
    // so the caller has to carry it from one call to the next.
    int users = 0;
    zktel::ToneTexts first, local, user;
    first.id = "TID_FIRST";
    first.freq1 = "300";
    local.id = "TID_DIAL_LCL";
    local.freq1 = "350";
    local.freq2 = "440";
    user.id = "Beep";
    // The odd texts show how numbers are read: leading space is skipped and reading stops at the
    // first other character, so " 12x" gives 12, and "abc" gives 0.
    user.freq1 = " 12x";
    user.freq1Dev = "abc";
    EXPECT_EQ(zktel::StoreToneDef(log, record, first, users), 250);
    // Both names mean id 250, so this definition replaces the one stored just before.
    EXPECT_EQ(zktel::StoreToneDef(log, record, local, users), 250);
    EXPECT_EQ(zktel::StoreToneDef(log, record, user, users), 191);
    // The same definition again gets a new id: user tones are numbered in order of arrival and not
    // matched by name.
    EXPECT_EQ(zktel::StoreToneDef(log, record, user, users), 192);
    // Four tones were stored, but the two standard ones have fixed ids and do not count.
    EXPECT_EQ(users, 2);
    // The array begins at id 191, so an entry's index is its id minus 191: id 250 lies at 59, and
    // the first user tone at 0.
    EXPECT_EQ(record.ToneDefs[250 - 191].sToneName, "TID_DIAL_LCL");
    EXPECT_EQ(record.ToneDefs[250 - 191].iFreq1, 350);
    EXPECT_EQ(record.ToneDefs[250 - 191].iFreq2, 440);
    EXPECT_EQ(record.ToneDefs[0].iFreq1, 12);
    EXPECT_EQ(record.ToneDefs[0].iFreq1Dev, 0);
    // User ids run from 191 to 249. With the count at its maximum, the next would be 250, the
    // place of TID_DIAL_LCL, so the tone is refused with 0, and the last check shows that entry
    // untouched.
    users = zktel::kMaxUserToneDefs;
    EXPECT_EQ(zktel::StoreToneDef(log, record, user, users), 0) << "no user tone beyond id 249";
    EXPECT_EQ(record.ToneDefs[250 - 191].sToneName, "TID_DIAL_LCL");
}

} // namespace
