// A line's configuration file (root element ConfigLine), read with expat
// when the host names it for the line: channel parameters (set at once),
// rules (the loop-current disconnect and the dial prefix), call-progress
// tones, the words on which the line is routed and put in service, and the
// ISDN set-up words of its outgoing calls. Lines whose protocol is not ISDN
// then get the board's ring parameters.
//
// The character data of one leaf element is the whole text of the element
// (expat may hand it over in several pieces), without surrounding blanks
// and line ends, cut to the value's room.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zktel {

class TraceLog;
struct LineInfo;

// Applies the line's configuration file (strConfigLineFilename) to the
// line; host's thread. -1 when neither a tone set file is in force nor a
// file is named (nothing applied), else 0.
std::int32_t DlgcVoice_SetConfig_AwaitCall(TraceLog& log, LineInfo& record);

// The parse of one file's text for one line: its state lives in the object,
// so that parses never share it.
class LineConfigParser {
public:
    static constexpr std::size_t kMaxFileBytes = 100000;
    static constexpr std::size_t kMaxNameChars = 500;
    static constexpr std::size_t kValueChars = 99; // most values
    static constexpr std::size_t kRuleChars = 999; // the rule's key, value, event and action

    // `chdev` the line's voice channel as the load began; `tonesFromFile`
    // whether the file's tones will reach the channel.
    LineConfigParser(TraceLog& log, LineInfo& record, int chdev, bool tonesFromFile);

    // Parses the text; a parse error is logged with its line. 0, or -1 after a parse error.
    int Parse(std::string_view text);

    void StartElement(const char* name);
    void EndElement(const char* name);
    void CharData(const char* text, int length);

private:
    TraceLog& log_;
    LineInfo& record_;
    const int chdev_;
    const int linedev_;
    const bool tonesFromFile_;
    int userTones_ = 0;

    std::vector<std::string> path_; // "<name>" items, outermost first
    std::string last1_, last2_, last3_;
    std::string* target_ = nullptr;
    std::size_t targetRoom_ = 0;

    std::string parmKey_, parmValue_;
    std::string rule_[4]; // key, value, event, action
    std::string tone_[12]; // the Tone leaf elements in the order of kToneLeaves
    std::string setState_, route_;
    std::string defsrc_;
    std::string cc_[15], gc_[17];
};

} // namespace zktel
