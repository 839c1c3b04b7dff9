/*
 * Checks the line splitter and the TAPI naming helpers against tables of input and exact output.
 * GetNextLineFromString returns the first line and also cuts it, with its ending, from its
 * argument, so each case compares both. The two naming functions turn media mode bits and result
 * codes into text, and LogTapiResult puts such a result text into a trace line, which a hook
 * collects in memory.
 */
#include <hvcommon/modLineText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LineText, GetNextLineFromStringSplitsAtCrLfAndBareLf) {
    struct Case {
        std::string text, line, rest;
    };
    // Only one line ending is removed per call: "one\n\r\ntwo" leaves "\r\ntwo", whose next line
    // is empty. An empty text and an empty line both return "", so a caller that loops must look
    // at what is left, not at the line returned.
    const std::vector<Case> cases = {
        {"a\r\nb\r\nc", "a", "b\r\nc"},
        {"last\r\n", "last", ""},
        {"\r\nnext", "", "next"},
        {"one\ntwo", "one", "two"}, // a line feed alone ends a line too (a script edited on Linux)
        {"\nnext", "", "next"},
        {"one\n\r\ntwo", "one", "\r\ntwo"},
        {"one\rtwo\r\n", "one\rtwo", ""}, // a carriage return alone does not
        {"one\r", "one\r", ""},
        {"no end", "no end", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(hvcommon::GetNextLineFromString(text), c.line) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;

        // The overload for views must split the same way. It moves the view only; the characters
        // stay in c.text, which outlives it.
        std::string_view view = c.text;
        EXPECT_EQ(hvcommon::GetNextLineFromString(view), c.line) << c.text;
        EXPECT_EQ(view, c.rest) << c.text;
    }
}

TEST(LineText, GetNextLineFromStringTakesLongLinesWhole) {
    // 70000 is more than 65535, so a length or position kept in 16 bits would fail here.
    const std::string longLine(70000, 'x');
    std::string text = longLine + "\r\nrest";
    EXPECT_EQ(hvcommon::GetNextLineFromString(text), longLine);
    EXPECT_EQ(text, "rest");
}

TEST(LineText, TapiMediaModeNames) {
    struct Case {
        std::int32_t modes;
        std::string names;
    };
    // Each name is preceded by a tab, the first one too. 0x14 is 0x10 + 0x4 and gives two names,
    // lowest bit first. 0x3FFE sets all 13 named bits; 0x1 and 0x4000 lie just outside them and
    // add nothing.
    const std::vector<Case> cases = {
        {0x14, "\tINTERACTIVEVOICE\tDATAMODEM"},
        {0x1, ""},
        {0x4000, ""},
        {0x2 | 0x2000, "\tUNKNOWN\tADSI"},
        {0x3FFE,
         "\tUNKNOWN\tINTERACTIVEVOICE\tAUTOMATEDVOICE\tDATAMODEM\tG3FAX\tTDD\tG4FAX\tDIGITALDATA\tTELETEX"
         "\tVIDEOTEX\tTELEX\tMIXED\tADSI"},
    };
    for (const Case& c : cases) EXPECT_EQ(hvcommon::TapiMediaModeNames(c.modes), c.names) << c.modes;
}

TEST(LineText, TapiErrorName) {
    struct Case {
        std::uint32_t value;
        std::string name;
    };
    // Small values are written in decimal, the others as a name with eight hex digits. Some
    // entries are gaps between known codes or lie just past the last one, such as 0x8000005D, and
    // must give UNKNOWN.
    const std::vector<Case> cases = {
        {0, "0"},
        {17, "17"},
        {0x80000001u, "LINEERR_ALLOCATED [80000001]"},
        {0x80000004u, "UNKNOWN [80000004]"},
        {0x80000005u, "LINEERR_CALLUNAVAIL [80000005]"},
        {0x80000018u, "LINEERR_INVALCALLHANDLE [80000018]"},
        {0x80000031u, "UNKNOWN [80000031]"},
        {0x80000032u, "LINEERR_INVALPARAM [80000032]"},
        {0x80000048u, "LINEERR_OPERATIONFAILED [80000048]"},
        {0x8000004Bu, "LINEERR_RESOURCEUNAVAIL [8000004B]"},
        {0x8000005Cu, "LINEERR_DIALVOICEDETECT [8000005C]"},
        {0x8000005Du, "UNKNOWN [8000005D]"},
        {0x80000000u, "UNKNOWN [80000000]"},
        {0x90000001u, "PHONEERR_ALLOCATED [90000001]"},
        {0x9000001Fu, "PHONEERR_RESOURCEUNAVAIL [9000001F]"},
        {0x90000023u, "PHONEERR_REINIT [90000023]"},
        {0x90000024u, "UNKNOWN [90000024]"},
        {0xFFFFFFFFu, "UNKNOWN [FFFFFFFF]"},
    };
    for (const Case& c : cases) {
        // The codes are negative as signed numbers; the table keeps them unsigned so that they can
        // be written in hex.
        const auto v = static_cast<std::int32_t>(c.value);
        EXPECT_EQ(hvcommon::TapiErrorName(v), c.name) << c.value;
    }
}

TEST(LineText, LogTapiResultWritesOneLevelOneLine) {
    std::vector<std::string> lines;
    hvcommon::TraceLogHooks log;
    log.traceLog = [&](std::int32_t level, std::int32_t lineId, const std::string& text) {
        lines.push_back(std::to_string(level) + "|" + std::to_string(lineId) + "|" + text);
    };
    hvcommon::LogTapiResult(log, 7, "lineAnswer(h)", static_cast<std::int32_t>(0x80000048u));
    hvcommon::LogTapiResult(log, 7, "lineDrop(h)", 12);
    // Both the failure and the plain number are written at level 1, with the caller's line id 7
    // passed through.
    const std::vector<std::string> expected = {"1|7|lineAnswer(h) => LINEERR_OPERATIONFAILED [80000048]",
                                               "1|7|lineDrop(h) => 12"};
    EXPECT_EQ(lines, expected);
}

} // namespace
