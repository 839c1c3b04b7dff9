/*
 * Turns the words configured for a line into the call set-up block for an outgoing ISDN call.
 * ChooseSetupBlock decides between the cc and the gc block, and ParseIsdnDefcc or ParseIsdnDefgc
 * fills the one chosen. Both take a snapshot of the line's words through BlockWords, translate
 * each word by a table with a default for unknown ones, and copy the caller's numbers with a
 * length check. A number that does not fit makes the result false, but the rest of the block is
 * still filled.
 */
#include "SetupBlocks.h"

#include <cstring>
#include <mutex>

#include "ConfigWords.h"
#include "LineRecords.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// One configuration word and the number the block carries for it. Values must lie within 0 to 255,
// because Pick narrows them to a byte.
struct Word {
    std::string_view word;
    int value;
};

// The words of one member of a block: `label` names the member in its log
// line ("      label=word"), `warnLabel` in the warning of a word that no
// entry matches.
struct WordTable {
    const char* label;
    const Word* words;
    std::size_t count;
    int fallback;
    const char* warnLabel;
};

// Deduces the entry count from the array, so a table can grow without a count to maintain. The
// result only points at the words, which is why they are constants at namespace level. Without a
// warnLabel the warning uses the normal label.
template <std::size_t N>
constexpr WordTable Table(const char* label, const Word (&words)[N], int fallback, const char* warnLabel = nullptr) {
    return {label, words, N, fallback, warnLabel ? warnLabel : label};
}

// Keeps the low eight bits: 255 stays 255, while 256 would become 0.
unsigned char Byte(int value) { return static_cast<unsigned char>(value); }

// The configured words of a line's set-up block, copied under the record's
// lock, and their values under the line's trace column.
template <std::size_t N>
class BlockWords {
public:
    // The record's mutex is held for the copying only, so Pick can write to the log later without
    // it and one call set-up sees one consistent set of words.
    BlockWords(TraceLog& log, const LineInfo& record, const std::string (&stored)[N])
        : log_(log), line_(record.linedev.load()) {
        std::lock_guard lock(record.mutex);
        for (std::size_t i = 0; i < N; ++i) words_[i] = stored[i];
    }

    // The key is a Cc or Gc enumerator and is not range checked. The reference points into this
    // object's copy and ends with it.
    const std::string& operator[](int key) const { return words_[key]; }
    int Line() const { return line_; }

    // The value of the key's word: logged, looked up, the default with a
    // warning when no entry matches.
    unsigned char Pick(const WordTable& t, int key) const {
        // An unknown or empty word is no error: it costs a warning and yields the fallback. With
        // the kBearerCap table, "BEAR_CAP_VIDEO" gives 24 and an unlisted word gives the 0 passed
        // as its default.
        const std::string& word = words_[key];
        log_.MsgLevel(5, line_, Fmt("      %s=%s", t.label, word.c_str()));
        for (std::size_t i = 0; i < t.count; ++i)
            if (SameWordNoCase(t.words[i].word, word)) return Byte(t.words[i].value);
        log_.MsgLevel(5, line_, Fmt("WARN  %s NO MATCH - default used", t.warnLabel));
        return Byte(t.fallback);
    }

private:
    TraceLog& log_;
    const int line_;
    std::string words_[N];
};

// Copies text with its terminating zero into a member of `room` bytes; false when it does not fit.
bool CopyNumber(char* member, std::size_t room, const std::string& text, const char* what, std::string* why) {
    // The comparison includes equality because the terminating zero needs a byte too: with room 4,
    // "123" fits and "1234" does not.
    if (text.size() >= room) {
        // A number that is too long is emptied, not shortened, so the block never carries part of
        // a number.
        member[0] = 0;
        // Each misfit overwrites the text, so after several the caller reads about the last one.
        if (why) *why = Fmt("%s longer than %zu characters", what, room - 1);
        return false;
    }
    std::memcpy(member, text.c_str(), text.size() + 1);
    return true;
}

// ISDN words.
constexpr Word kBearerCap[] = {{"BEAR_CAP_SPEECH", 0},        {"BEAR_CAP_UNREST_DIG", 8}, {"BEAR_CAP_REST_DIG", 9},
                               {"BEAR_CAP_3DOT1K_AUDIO", 16}, {"BEAR_CAP_7K_AUDIO", 17},  {"BEAR_CAP_VIDEO", 24}};
constexpr Word kXferMode[] = {{"ISDN_ITM_CIRCUIT", 0}, {"ISDN_ITM_PACKET", 2}};
constexpr Word kXferRate[] = {{"BEAR_RATE_64KBPS", 16},   {"BEAR_RATE_128KBPS", 17},  {"BEAR_RATE_384KBPS", 19},
                              {"BEAR_RATE_1536KBPS", 21}, {"BEAR_RATE_1920KBPS", 23}, {"PACKET_TRANSFER_MODE", 32}};
constexpr Word kLayer1[] = {{"ISDN_UIL1_G711ULAW", 2},  {"ISDN_UIL1_G711ALAW", 3},  {"ISDN_UIL1_CCITTV110", 1},
                            {"ISDN_UIL1_G721ADCPM", 4}, {"ISDN_UIL1_G722G725", 5},  {"ISDN_UIL1_H261", 6},
                            {"ISDN_UIL1_NONCCITT", 7},  {"ISDN_UIL1_CCITTV120", 8}, {"ISDN_UIL1_CCITTX31", 9},
                            {"ISDN_NOTUSED", 255}};
constexpr Word kUserRate[] = {{"ISDN_NOTUSED", 255}, {"ISDN_UR_EINI460", 0}, {"ISDN_UR_19200", 11},
                              {"ISDN_UR_32000", 12}, {"ISDN_UR_48000", 14},  {"ISDN_UR_56000", 15},
                              {"ISDN_UR_64000", 16}, {"ISDN_UR_134", 21},    {"ISDN_UR_12000", 31}};
// These numbers belong to the cc block only. The gc block counts differently: an international
// number is 1 here but INTL is 3 in kAddressType, so the tables cannot stand in for each other.
constexpr Word kNumberType[] = {
    {"NAT_NUMBER", 2}, {"EN_BLOC_NUMBER", 0}, {"INTL_NUMBER", 1}, {"LOC_NUMBER", 4}, {"OVERLAP_NUMBER", 5}};
constexpr Word kNumberPlan[] = {
    {"UNKNOWN_NUMB_PLAN", 0}, {"ISDN_NUMB_PLAN", 1}, {"TELEPHONY_NUMB_PLAN", 2}, {"PRIVATE_NUMB_PLAN", 9}};
constexpr Word kSubNumberType[] = {{"OSI_SUB_ADDR", 0}, {"USER_SPECIFIC_SUB_ADDR", 2}, {"IA_5_FORMAT", 80}};
constexpr Word kFeatureService[] = {{"ISDN_NOTUSED", 255}, {"ISDN_FEATURE", 0}, {"ISDN_SERVICE", 1}};
// Two words may share a value, as ISDN_CPN_PREF and ISDN_SDN do, since the lookup runs only from
// word to number.
constexpr Word kCodingValue[] = {{"ISDN_NOTUSED", 255}, {"ISDN_CPN_PREF", 1},   {"ISDN_SDN", 1},
                                 {"ISDN_BN_PREF", 2},   {"ISDN_ACCUNET", 6},    {"ISDN_INT_800", 8},
                                 {"ISDN_CA_TSC", 9},    {"ISDN_ATT_MULTIQ", 16}};

// Global Call words.
constexpr Word kAddressType[] = {{"TRANSPARENT", 1}, {"NAT", 2}, {"INTL", 3},   {"LOC", 4},
                                 {"IP", 5},          {"URL", 6}, {"DOMAIN", 7}, {"EMAIL", 8}};
constexpr Word kAddressPlan[] = {{"UNKNOWN", 1}, {"ISDN", 2}, {"TELEPHONY", 3}, {"PRIVATE", 4}};
constexpr Word kSubAddressType[] = {{"UNKNOWN", 1}, {"OSI", 2}, {"USER", 3}, {"IA5", 4}};
// With one entry equal to the default, the lookup yields 1 for every word. The table serves to log
// the word and warn about an unknown one.
constexpr Word kSubAddressPlan[] = {{"UNKNOWN", 1}};
constexpr Word kMediumSel[] = {{"PREF", 1}, {"EXCL", 2}};
constexpr Word kCategory[] = {{"SUB_NOPRIOR", 1}, {"SUB_PRIOR", 2}, {"MAINT_EQUIP", 3}, {"COIN_BOX", 4},
                              {"OPERATOR", 5},    {"DATA", 6},      {"CPTP", 7},        {"SPECIAL", 8},
                              {"MOBILE", 9},      {"VPN", 10}};
constexpr Word kAddressInfo[] = {{"ENBLOC", 1}, {"OVERLAP", 2}};

// Positions of the words in LineInfo::sIsdnDefcc, which must follow the order of kIsdnDefccKeys.
// Plain enums are used so that they convert to the int index of BlockWords.
enum Cc {
    cc_bc_xfer_cap,
    cc_bc_xfer_mode,
    cc_bc_xfer_rate,
    cc_usrinfo_layer1_protocol,
    cc_usr_rate,
    cc_destination_number_type,
    cc_destination_number_plan,
    cc_destination_sub_number_type,
    cc_origination_number_type,
    cc_origination_number_plan,
    // The calling number comes from ParseIsdnDefcc's argument, so this word is not read there, but
    // its place keeps the later positions right.
    cc_origination_phone_number,
    cc_origination_sub_number_type,
    cc_origination_sub_phone_number,
    cc_facility_feature_service,
    cc_facility_coding_value,
};
// Positions of the words in LineInfo::sIsdnDefgc, in the order of kIsdnDefgcKeys.
enum Gc {
    gc_destination_address,
    gc_destination_address_type,
    gc_destination_address_plan,
    gc_destination_sub_address,
    gc_destination_sub_address_type,
    gc_destination_sub_address_plan,
    gc_origination_address,
    gc_origination_address_type,
    gc_origination_address_plan,
    gc_origination_sub_address,
    gc_origination_sub_address_type,
    gc_origination_sub_address_plan,
    gc_chan_info_medium_id,
    gc_chan_info_medium_sel,
    gc_call_info_category,
    gc_call_info_address_info,
    gc_ext_data,
};
// Ties the key list, the stored array and the enum to one length, so a key added to just one of
// them does not compile. Only the counts are compared: two swapped names would pass and put words
// into the wrong members.
static_assert(std::size(kIsdnDefccKeys) == LineInfo::kIsdnDefcc &&
              cc_facility_coding_value + 1 == LineInfo::kIsdnDefcc);
static_assert(std::size(kIsdnDefgcKeys) == LineInfo::kIsdnDefgc && gc_ext_data + 1 == LineInfo::kIsdnDefgc);

// What the word means depends on the block: ParseIsdnDefgc replaces it with the configured text,
// while ParseIsdnDefcc sends an empty calling number for it.
bool IsDefault(const std::string& text) { return SameWordNoCase(text, "default"); }

} // namespace

int IsdnDefccIndex(std::string_view key) { return WordIndex(kIsdnDefccKeys, key); }
int IsdnDefgcIndex(std::string_view key) { return WordIndex(kIsdnDefgcKeys, key); }

// The log may be null, in which case the choice is made silently. Text other than "cc" or "gc",
// the empty string included, gives None.
SetupBlockKind ChooseSetupBlock(TraceLog* log, int line, const std::string& defsrc, int deviceFamily) {
    const auto say = [log, line](const std::string& text) {
        if (log) log->MsgLevel(5, line, text);
    };
    if (SameWordNoCase(defsrc, "cc")) {
        // Only the cc choice depends on the device: on a DM3 board it is turned into Gc, whereas
        // "gc" is accepted for every family.
        if (deviceFamily == CT_DFDM3) {
            say("gc    makecall defsrc cc on DM3 card not supported. Using gc settings instead.");
            return SetupBlockKind::Gc;
        }
        say("gc    makecall defsrc cc used. Non DM3 card");
        return SetupBlockKind::Cc;
    }
    if (SameWordNoCase(defsrc, "gc")) {
        say("gc    makecall defsrc gc used.");
        return SetupBlockKind::Gc;
    }
    say(Fmt("gc    makecall defsrc none (%s)", defsrc.c_str()));
    return SetupBlockKind::None;
}

// The dial string is left unnamed because this block's destination members filled here are the
// number's type, plan and sub-address, not the number itself. Returns false when a number did not
// fit, with the reason in `why` if given.
bool ParseIsdnDefcc(TraceLog& log, const LineInfo& record, MAKECALL_BLK& b, const std::string& /*dialString*/,
                    const std::string& dnisSubaddress, const std::string& callingNumber,
                    const std::string& callingSubaddress, std::string* why) {
    const BlockWords cc(log, record, record.sIsdnDefcc);
    const int line = cc.Line();
    // Filling with 0xFF first leaves each member not set below at 255, the value the tables give
    // for ISDN_NOTUSED.
    std::memset(&b, 0xFF, sizeof b);
    bool fits = true;
    b.BC_xfer_cap = cc.Pick(Table("cc.BC_xfer_cap", kBearerCap, 0), cc_bc_xfer_cap);
    b.BC_xfer_mode = cc.Pick(Table("cc.BC_xfer_mode", kXferMode, 0), cc_bc_xfer_mode);
    // The default 16 is BEAR_RATE_64KBPS.
    b.BC_xfer_rate = cc.Pick(Table("cc.BC_xfer_rate", kXferRate, 16), cc_bc_xfer_rate);
    b.usrinfo_layer1_protocol = cc.Pick(Table("cc.usrinfo_layer1_protocol", kLayer1, 255), cc_usrinfo_layer1_protocol);
    b.usr_rate = cc.Pick(Table("cc.usr_rate", kUserRate, 255), cc_usr_rate);
    // An unknown type falls back to 2, NAT_NUMBER, and an unknown plan below to 0,
    // UNKNOWN_NUMB_PLAN.
    b.destination_number_type =
        cc.Pick(Table("cc.destination_number_type", kNumberType, 2), cc_destination_number_type);
    b.destination_number_plan =
        cc.Pick(Table("cc.destination_number_plan", kNumberPlan, 0), cc_destination_number_plan);
    b.destination_sub_number_type =
        cc.Pick(Table("cc.destination_sub_number_type", kSubNumberType, 0), cc_destination_sub_number_type);
    // There is no configuration key for this member, so it is fixed.
    b.destination_sub_number_plan = 255;
    // The &= form, unlike &&, runs every copy even after a failure. That matters because a skipped
    // copy would leave the 0xFF fill in place of a terminated string.
    fits &= CopyNumber(b.destination_sub_phone_number, sizeof b.destination_sub_phone_number, dnisSubaddress,
                       "destination sub-address", why);
    b.origination_number_type =
        cc.Pick(Table("cc.origination_number_type", kNumberType, 2), cc_origination_number_type);
    b.origination_number_plan =
        cc.Pick(Table("cc.origination_number_plan", kNumberPlan, 0), cc_origination_number_plan);
    // The words "none" and "default" are no number: the network presents the line's own.
    const bool noNumber = SameWordNoCase(callingNumber, "none") || IsDefault(callingNumber);
    // An empty number still has to be copied, since its terminating zero replaces the first 0xFF
    // byte.
    fits &= CopyNumber(b.origination_phone_number, sizeof b.origination_phone_number, noNumber ? "" : callingNumber,
                       "calling number", why);
    b.origination_sub_number_type = 0; // OSI_SUB_ADDR
    b.origination_sub_number_plan = 255; // ISDN_NOTUSED
    // These two members bypass Pick, which would have logged them, so their fixed values are
    // logged here.
    log.MsgLevel(5, line, "      cc.origination_sub_number_type/origination_sub_number_plan=OSI_SUB_ADDR/ISDN_NOTUSED");
    fits &= CopyNumber(b.origination_sub_phone_number, sizeof b.origination_sub_phone_number, callingSubaddress,
                       "calling sub-address", why);
    b.facility_feature_service =
        cc.Pick(Table("cc.facility_feature_service", kFeatureService, 255), cc_facility_feature_service);
    b.facility_coding_value = cc.Pick(Table("cc.facility_coding_value", kCodingValue, 255), cc_facility_coding_value);
    b.usrinfo_bufp_fill = 255;
    b.rfu[0] = b.rfu[1] = b.rfu[2] = 0;
    // Together with the line above this clears rfu[0] to rfu[2] and rfu[7] to rfu[14], while
    // rfu[3] to rfu[6] keep the 0xFF of the initial fill.
    for (int i = 7; i < 15; ++i) b.rfu[i] = 0;
    return fits;
}

// Unlike the cc variant this block carries the dialled number too, and an argument of "default"
// selects the line's configured text instead. A false result means that a number did not fit and
// was emptied, with the reason in `why` if given.
bool ParseIsdnDefgc(TraceLog& log, const LineInfo& record, GCLIB_MAKECALL_BLK& b, const std::string& dialString,
                    const std::string& dnisSubaddress, const std::string& callingNumber,
                    const std::string& callingSubaddress, std::string* why) {
    const BlockWords gc(log, record, record.sIsdnDefgc);
    const int line = gc.Line();
    // Zero is the starting value here, not 0xFF: the tables of this block begin at 1, and a text
    // member left alone reads as empty.
    std::memset(&b, 0, sizeof b);
    bool fits = true;

    // Only the word "default" brings in the configured address; an empty dial string stays empty.
    // The reference may point into gc, which lives until the function returns.
    const std::string& destination = IsDefault(dialString) ? gc[gc_destination_address] : dialString;
    fits &= CopyNumber(b.destination.address, sizeof b.destination.address, destination, "destination address", why);
    // Unknown words give 2, NAT, for the type and 1, UNKNOWN, for the plan.
    b.destination.address_type = gc.Pick(Table("gc.dest.address_type", kAddressType, 2), gc_destination_address_type);
    b.destination.address_plan = gc.Pick(Table("gc.dest.address_plan", kAddressPlan, 1), gc_destination_address_plan);
    const std::string& dnisSub = IsDefault(dnisSubaddress) ? gc[gc_destination_sub_address] : dnisSubaddress;
    log.MsgLevel(5, line,
                 Fmt("      gc.dest.sub_address=%s [pDNISsubaddress=%s]", dnisSub.c_str(), dnisSubaddress.c_str()));
    fits &= CopyNumber(b.destination.sub_address, sizeof b.destination.sub_address, dnisSub, "destination sub-address",
                       why);
    b.destination.sub_address_type =
        gc.Pick(Table("gc.dest.sub_address_type", kSubAddressType, 1), gc_destination_sub_address_type);
    // Called for its log line and warning; the result is dropped because the member is fixed at 1,
    // the table's one value.
    gc.Pick(Table("gc.dest.sub_address_plan", kSubAddressPlan, 1), gc_destination_sub_address_plan);
    b.destination.sub_address_plan = 1;

    const std::string& origination = IsDefault(callingNumber) ? gc[gc_origination_address] : callingNumber;
    log.MsgLevel(5, line, Fmt("      gc.orig.address=%s [pCID=%s]", origination.c_str(), callingNumber.c_str()));
    fits &= CopyNumber(b.origination.address, sizeof b.origination.address, origination, "calling number", why);
    // The fourth argument gives the warning a shorter label than the value's log line has.
    b.origination.address_type =
        gc.Pick(Table("gc.orig.address_type", kAddressType, 2, "gc.address_type"), gc_origination_address_type);
    b.origination.address_plan = gc.Pick(Table("gc.orig.address_plan", kAddressPlan, 1), gc_origination_address_plan);
    // Remembered because it decides both the source of the sub-address and the label it is logged
    // under.
    const bool storedSub = IsDefault(callingSubaddress);
    const std::string& cidSub = storedSub ? gc[gc_origination_sub_address] : callingSubaddress;
    // Both formats take the same two strings in the same order, so the arguments fit whichever is
    // chosen.
    log.MsgLevel(5, line,
                 Fmt(storedSub ? "      gc.orig.sub_address=%s [pCIDsubaddress=%s]"
                               : "      gc.sub_address=%s [pCIDsubaddress=%s]",
                     cidSub.c_str(), callingSubaddress.c_str()));
    fits &= CopyNumber(b.origination.sub_address, sizeof b.origination.sub_address, cidSub, "calling sub-address", why);
    b.origination.sub_address_type = gc.Pick(
        Table("gc.orig.sub_address_type", kSubAddressType, 1, "gc.sub_address_type"), gc_origination_sub_address_type);
    // As for the destination, the lookup only logs and warns, and the plan is fixed at 1.
    gc.Pick(Table("gc.orig.sub_address_plan", kSubAddressPlan, 1), gc_origination_sub_address_plan);
    b.origination.sub_address_plan = 1;

    log.MsgLevel(5, line, Fmt("      gc.medium_id=%s", gc[gc_chan_info_medium_id].c_str()));
    // The medium id is configured as a number, not as a word, so it has no table and no warning
    // about a default.
    b.chan_info.medium_id = Byte(DecimalOrZero(gc[gc_chan_info_medium_id]));
    // An unknown word selects 1, PREF, so the channel is then preferred and not exclusive.
    b.chan_info.medium_sel = gc.Pick(Table("gc.medium_sel", kMediumSel, 1), gc_chan_info_medium_sel);
    // The log labels of the two call-information words are each other's.
    b.call_info.category = gc.Pick(Table("gc.address_info", kCategory, 1), gc_call_info_category);
    b.call_info.address_info = gc.Pick(Table("gc.category", kAddressInfo, 1), gc_call_info_address_info);
    // The block is passed on without extension data, whatever the gc_ext_data word holds.
    b.ext_datap = nullptr;
    return fits;
}

} // namespace zktel
