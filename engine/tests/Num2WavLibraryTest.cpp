// The say-number library delivered in system\vbs: its type blocks as the
// engine reads them, and what each function says, run through the script
// control.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "modules/modSayNumbers.h"
#include <vbscript/ScriptControl.h>

using namespace engine;

namespace {

std::string Library() {
    std::ifstream in(NUM2WAV_LIBRARY, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "num\1.wav,num\thousand.wav" from "1 thousand".
std::string Sounds(const std::string& words) {
    std::string out, word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += ",";
        out += "num\\" + word + ".wav";
        word.clear();
    };
    for (char c : words) {
        if (c == ' ')
            flush();
        else
            word += c;
    }
    flush();
    return out;
}

class Num2Wav : public ::testing::Test {
protected:
    vbscript::ScriptControl sc;
    void SetUp() override {
        const std::string text = Library();
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(sc.AddCode(text)) << sc.Error().Description << " at line " << sc.Error().Line;
    }
    std::string Say(const std::string& function, const std::string& value) {
        vbscript::Variant r = sc.Run(function, {vbscript::Variant::String(value)});
        EXPECT_EQ(sc.Error().Number, 0) << function << "(" << value << "): " << sc.Error().Description;
        sc.Error().Clear();
        return vbscript::ToString(r);
    }
};

TEST_F(Num2Wav, EveryTypeOfTheDesignerHasItsBlockAndFunction) {
    const std::vector<SayNumberType> types = ReadSayNumberTypes(Library());
    const std::pair<const char*, const char*> expected[] = {
        {"Digits", "Digits"},
        {"Number", "SayNumber"},
        {"Amount - Dollars", "SayDollars"},
        {"Amount - Cents", "SayCents"},
        {"Amount - Dollars and Cents", "SayDollarsAndCents"},
        {"Date - MMDD", "SayDateMMDD"},
        {"Date - DDMM", "SayDateDDMM"},
        {"Date & Time - MMDDHHNN", "SayDateTimeMMDDHHNN"},
        {"Date & Time - DDMMHHNN", "SayDateTimeDDMMHHNN"},
        {"Time am/pm - HHNN", "SayTimeHHNN"},
        {"Time 24 hour - HHNN", "SayTime24HHNN"},
    };
    ASSERT_EQ(types.size(), std::size(expected));
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].name, expected[i].first);
        EXPECT_EQ(types[i].function, expected[i].second);
        EXPECT_TRUE(sc.HasProcedure(types[i].function)) << types[i].function;
        EXPECT_EQ(SayNumberFunction(types, types[i].name), types[i].function);
    }
    // The older names of the designer reach the same blocks; an unknown type says digits.
    EXPECT_EQ(SayNumberFunction(types, "Amount Cents, Decimal Point"), "SayDollarsAndCents");
    EXPECT_EQ(SayNumberFunction(types, "time hhnn"), "Digits"); // the old names compare exactly
    EXPECT_EQ(SayNumberFunction(types, "Time HHNN"), "SayTimeHHNN");
    EXPECT_EQ(SayNumberFunction(types, "Frequency"), "Digits");
}

TEST_F(Num2Wav, WhatEachFunctionSays) {
    struct Case {
        const char* function;
        const char* value;
        const char* words;
    } cases[] = {
        {"Digits", "1234", "1 2 3 4"},
        {"Digits", "0*9#A", "0 star 9 pound"},
        {"Digits", "", ""},
        {"SayNumber", "1234", "1 thousand 2 hundred 30 4"},
        {"SayNumber", "0", "0"},
        {"SayNumber", "007", "7"},
        {"SayNumber", "15", "15"},
        {"SayNumber", "100", "1 hundred"},
        {"SayNumber", "1000000", "1 million"},
        {"SayNumber", "2000019", "2 million 19"},
        {"SayNumber", "999999999999",
         "9 hundred 90 9 billion 9 hundred 90 9 million 9 hundred 90 9 thousand 9 "
         "hundred 90 9"},
        {"SayNumber", "-42", "minus 40 2"},
        {"SayNumber", "3.25", "3 point 2 5"},
        {"SayNumber", "1234567890123", "1 2 3 4 5 6 7 8 9 0 1 2 3"}, // beyond the billions: digits
        {"SayDollars", "1234", "1 thousand 2 hundred 30 4 dollars"},
        {"SayDollars", "1", "1 dollar"},
        {"SayDollars", "12.99", "12 dollars"},
        {"SayCents", "1234", "12 dollars and 30 4 cents"},
        {"SayCents", "5", "5 cents"},
        {"SayCents", "101", "1 dollar and 1 cent"},
        {"SayCents", "100", "1 dollar"},
        {"SayCents", "0", "0 dollars"},
        {"SayDollarsAndCents", "12.34", "12 dollars and 30 4 cents"},
        {"SayDollarsAndCents", "12", "12 dollars"},
        {"SayDollarsAndCents", "0.5", "50 cents"},
        {"SayDollarsAndCents", "1234", "1 thousand 2 hundred 30 4 dollars"},
        {"SayDateMMDD", "1225", "month12 20 ord5"},
        {"SayDateMMDD", "0101", "month1 ord1"},
        {"SayDateMMDD", "0230", "0 2 3 0"}, // no such day: digits
        {"SayDateMMDD", "1234", "1 2 3 4"},
        {"SayDateDDMM", "1234", "1 2 3 4"},
        {"SayDateDDMM", "3112", "month12 30 ord1"},
        {"SayDateDDMM", "1203", "month3 ord12"},
        {"SayDateTimeMMDDHHNN", "12251430", "month12 20 ord5 2 30 pm"},
        {"SayDateTimeDDMMHHNN", "25120905", "month12 20 ord5 9 oh 5 am"},
        {"SayDateTimeMMDDHHNN", "1225", "1 2 2 5"},
        {"SayTimeHHNN", "1234", "12 30 4 pm"},
        {"SayTimeHHNN", "0000", "12 am"},
        {"SayTimeHHNN", "0905", "9 oh 5 am"},
        {"SayTimeHHNN", "2359", "11 50 9 pm"},
        {"SayTimeHHNN", "2460", "2 4 6 0"},
        {"SayTime24HHNN", "1234", "12 30 4"},
        {"SayTime24HHNN", "1400", "14 hundred hours"},
        {"SayTime24HHNN", "0007", "0 oh 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Say(c.function, c.value), Sounds(c.words)) << c.function << "(" << c.value << ")";
}

TEST_F(Num2Wav, EverySoundTheFunctionsNameIsInThePromptList) {
    std::ifstream in(NUMBERS_PROMPT_LIST, std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(list.empty());
    const std::pair<const char*, const char*> samples[] = {
        {"SayNumber", "999999999999"},
        {"SayNumber", "-1234567.89"},
        {"SayNumber", "13141516171819"},
        {"Digits", "0123456789*#"},
        {"SayCents", "101"},
        {"SayDollarsAndCents", "2.02"},
        {"SayDateMMDD", "0131"},
        {"SayDateDDMM", "2002"},
        {"SayDateMMDD", "1119"},
        {"SayDateMMDD", "0522"},
        {"SayDateTimeMMDDHHNN", "06170001"},
        {"SayTime24HHNN", "2000"},
        {"SayDateMMDD", "0710"},
        {"SayDateMMDD", "0820"},
        {"SayDateMMDD", "0930"},
        {"SayDateMMDD", "1003"},
        {"SayDateMMDD", "0408"},
        {"SayDateMMDD", "0315"},
    };
    for (const auto& [function, value] : samples) {
        const std::string said = Say(function, value);
        size_t start = 0;
        while (start < said.size()) {
            size_t comma = said.find(',', start);
            if (comma == std::string::npos) comma = said.size();
            const std::string name = said.substr(start, comma - start);
            EXPECT_NE(list.find("system\\voice\\" + name + "|"), std::string::npos) << name;
            start = comma + 1;
        }
    }
}

} // namespace
