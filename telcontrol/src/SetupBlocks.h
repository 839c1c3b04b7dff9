// The set-up blocks of an outgoing call or a blind transfer on a digital
// line, built from the ISDN set-up words of the line's configuration
// (<isdn><msgSetup>: <defsrc> chooses the block, <defcc> holds the ISDN
// library's words, <defgc> Global Call's). Each word is looked up, without
// regard to case, in a table of the libraries' constant names; a word that
// is in no table gives the member its default and a warning line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <voiceboard/board.h>

namespace zktel {

class TraceLog;
struct LineInfo;

// The <defcc> and <defgc> keys in the order the line record stores them.
inline constexpr const char* kIsdnDefccKeys[] = {
    "cc_bc_xfer_cap",
    "cc_bc_xfer_mode",
    "cc_bc_xfer_rate",
    "cc_usrinfo_layer1_protocol",
    "cc_usr_rate",
    "cc_destination_number_type",
    "cc_destination_number_plan",
    "cc_destination_sub_number_type",
    "cc_origination_number_type",
    "cc_origination_number_plan",
    "cc_origination_phone_number",
    "cc_origination_sub_number_type",
    "cc_origination_sub_phone_number",
    "cc_facility_feature_service",
    "cc_facility_coding_value",
};
inline constexpr const char* kIsdnDefgcKeys[] = {
    "gc_destination_address",
    "gc_destination_address_type",
    "gc_destination_address_plan",
    "gc_destination_sub_address",
    "gc_destination_sub_address_type",
    "gc_destination_sub_address_plan",
    "gc_origination_address",
    "gc_origination_address_type",
    "gc_origination_address_plan",
    "gc_origination_sub_address",
    "gc_origination_sub_address_type",
    "gc_origination_sub_address_plan",
    "gc_chan_info_medium_id",
    "gc_chan_info_medium_sel",
    "gc_call_info_category",
    "gc_call_info_address_info",
    "gc_ext_data",
};
// The key's place in its order (names compared without regard to case), -1 for none.
int IsdnDefccIndex(std::string_view key);
int IsdnDefgcIndex(std::string_view key);

// Room of the numbers in the blocks, with the terminating zero.
inline constexpr std::size_t kIsdnNumberBytes = sizeof(MAKECALL_BLK::origination_phone_number);
inline constexpr std::size_t kGcAddressBytes = GCMAX_ADDRESS_LEN;

// Which block the line's <defsrc> word chooses: "cc" the ISDN block (except
// on a DM3 board, which takes the Global Call block), "gc" the Global Call
// block, any other word none. Logs the choice at level 5 for `line`.
enum class SetupBlockKind { None, Gc, Cc };
SetupBlockKind ChooseSetupBlock(TraceLog* log, int line, const std::string& defsrc, int deviceFamily);

// The ISDN block. `callingNumber` "none" or "default" (any case) leaves the
// calling number empty: the network then presents the line's own. False,
// with the reason in `why`, when a number does not fit its member (the
// block must then not be used). The dial string takes no part in it.
bool ParseIsdnDefcc(TraceLog& log, const LineInfo& record, MAKECALL_BLK& block, const std::string& dialString,
                    const std::string& dnisSubaddress, const std::string& callingNumber,
                    const std::string& callingSubaddress, std::string* why);
// The Global Call block. A dial string, sub-address or calling number
// "default" (any case) takes the configured text of its key instead. False,
// with the reason, when a text does not fit its member.
bool ParseIsdnDefgc(TraceLog& log, const LineInfo& record, GCLIB_MAKECALL_BLK& block, const std::string& dialString,
                    const std::string& dnisSubaddress, const std::string& callingNumber,
                    const std::string& callingSubaddress, std::string* why);

} // namespace zktel
