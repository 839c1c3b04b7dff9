// Digital lines of the simulated switch through the control: outgoing calls
// with each choice of set-up block and calling-number word, a blind transfer,
// and the PBX handset display with and without the board's support.
#include <gtest/gtest.h>

#include <voiceboard/FarEnd.h>

#include "DiallingFixture.h"

namespace {

using voiceboard::sim::Answer;
using voiceboard::sim::AnswerPlan;

std::string SetupFile(const std::string& defsrc) {
    return "<ConfigLine><isdn><msgSetup><defsrc>" + defsrc +
        "</defsrc>"
        "<defcc><cc_bc_xfer_cap>BEAR_CAP_3DOT1K_AUDIO</cc_bc_xfer_cap></defcc>"
        "<defgc><gc_origination_address>8000</gc_origination_address>"
        "<gc_destination_address>7777</gc_destination_address></defgc></msgSetup></isdn></ConfigLine>";
}

class DigitalDialling : public zkteltest::DiallingOnSwitch {
protected:
    // Places a call, checks what the network got, and hangs it up again.
    voiceboard::sim::CallRecord Call(const std::string& id, const std::string& number, const std::string& callerId) {
        const std::size_t before = sw->CallLog().size();
        EXPECT_EQ(control->LineMakeCall(std::stoi(id), 0, number, "CONNECT_IMMEDIATELY", 30, 0, 0, callerId, ""), "");
        const auto calls = sw->CallLog();
        EXPECT_EQ(calls.size(), before + 1);
        const voiceboard::sim::CallRecord call = calls.empty() ? voiceboard::sim::CallRecord{} : calls.back();
        EXPECT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));
        EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0);
        EXPECT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
        host.events.clear();
        return call;
    }
};

TEST_F(DigitalDialling, EachSetupBlockChoiceAndCallingNumberWordReachesTheNetwork) {
    Start(false); // boards that take the ISDN block
    const std::string id = OpenDigital("dtiB1T1", "dxxxB2C1");
    struct Case {
        std::string defsrc, callerId, number;
        std::string block, calling, dialled;
    } cases[] = {
        {"gc", "7001", "5550100", "gclib", "7001", "5550100"},
        {"GC", "DEFAULT", "5550100", "gclib", "8000", "5550100"},
        {"gc", "none", "5550100", "gclib", "", "5550100"},
        {"cc", "7001", "5550101", "cclib", "7001", "5550101"},
        {"cc", "default", "5550101", "cclib", "7001", "5550101"}, // the line's own number
        {"cc", "none", "5550101", "cclib", "", "5550101"},
        {"none", "7002", "5550102", "", "7002", "5550102"},
        {"", "", "5550103", "", "7002", "5550103"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defsrc + " / " + c.callerId);
        Configure(id, "setup.xml", SetupFile(c.defsrc));
        const auto call = Call(id, c.number, c.callerId);
        EXPECT_TRUE(call.digital);
        EXPECT_EQ(call.setupBlock, c.block);
        EXPECT_EQ(call.callingNumber, c.calling) << "the words none and default are never sent as a number";
        EXPECT_EQ(call.number, c.dialled);
    }
    const std::string link = voiceboard::sim::HandleFarEndLine(*sw, R"({"cmd":"calls","channel":""})");
    EXPECT_NE(link.find(R"("calling":"8000")"), std::string::npos) << link;
    EXPECT_NE(link.find(R"("setup":"cclib")"), std::string::npos) << link;
    // An over-long calling number for the ISDN block is refused before the line changes.
    Configure(id, "setup.xml", SetupFile("cc"));
    const std::int32_t direction = Record(id)->iCallDirection.load();
    const std::size_t calls = sw->CallLog().size();
    const std::string refused =
        control->LineMakeCall(std::stoi(id), 0, "5550104", "", 30, 0, 0, std::string(40, '1'), "");
    EXPECT_NE(refused.find("calling number longer than 31 characters"), std::string::npos) << refused;
    EXPECT_EQ(Record(id)->iCallDirection.load(), direction);
    EXPECT_EQ(sw->CallLog().size(), calls);
}

TEST_F(DigitalDialling, TheIsdnBlockIsNotUsedOnADm3Board) {
    Start(true);
    const std::string id = OpenDigital("dtiB1T2", "dxxxB2C2");
    Configure(id, "setup.xml", SetupFile("cc"));
    EXPECT_EQ(Call(id, "5550100", "7001").setupBlock, "gclib");
    EXPECT_NE(LogText().find("gc    makecall defsrc cc on DM3 card not supported. Using gc settings instead."),
              std::string::npos);
}

TEST_F(DigitalDialling, ARefusedCallRequestAnswersWithTheGlobalCallMessages) {
    Start();
    const std::string id = OpenDigital("dtiB1T3", "dxxxB2C3");
    sw->FailNext("dtiB1T3", "gc_MakeCall", EGC_INVSTATE);
    const std::string result = control->LineMakeCall(std::stoi(id), 0, "5550100", "", 30, 0, 0, "", "");
    EXPECT_EQ(result.rfind("ERROR: ", 0), 0u) << result;
    EXPECT_NE(result.find(" : "), std::string::npos) << result;
    EXPECT_NE(LogText().find("gc    gc_GetLinedevState(GCGLS_BCHANNEL)="), std::string::npos);
}

TEST_F(DigitalDialling, ABlindTransferHandsTheCallToTheSwitchWithTheConfiguredBlock) {
    Start();
    const std::string id = OpenDigital("dtiB1T1", "dxxxB2C1");
    Configure(id, "setup.xml", SetupFile("gc"));
    voiceboard::sim::Offer offer;
    offer.ani = "0301234";
    offer.dnis = "5000";
    ASSERT_EQ(sw->OfferCall("dtiB1T1", offer), "");
    ASSERT_TRUE(RunUntil([&] { return Record(id)->crn.load() != 0 && Record(id)->crn_used.load() == 1; }));
    ASSERT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));

    EXPECT_NE(control->DlgcApiGcBlindTransfer(std::stoi(id), 0, std::string(100, '4'), "", 10).find("longer than"),
              std::string::npos);
    EXPECT_EQ(control->DlgcApiGcBlindTransfer(std::stoi(id), 12345, "5559000", "<anything/>", 10), "");
    const auto calls = sw->CallLog();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().outcome, "transferred");
    EXPECT_EQ(calls.back().number, "5559000");
    EXPECT_EQ(calls.back().setupBlock, "gclib");
    ASSERT_TRUE(RunUntil([&] {
        for (const std::string& e : host.events)
            if (e.find(" GCEV_BLINDTRANSFER ") != std::string::npos) return true;
        return false;
    }));
    EXPECT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
    EXPECT_EQ(control->DlgcApiGcBlindTransfer(9999, 0, "1", "", 10), "");
}

TEST_F(DigitalDialling, TheHandsetDisplayComesFromTheBoardOrIsNotSupported) {
    Start(true, true);
    const std::string id = OpenAnalog("dxxxB1C1");
    voiceboard::sim::Offer offer;
    offer.ani = "201";
    offer.pbxDisplay = "EXT 201 JONES";
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    ASSERT_TRUE(RunUntil([&] {
        for (const std::string& e : host.events)
            if (e.rfind("LevRing ", 0) == 0) return true;
        return false;
    }));
    EXPECT_EQ(control->PbxHandsetDisplayGet(std::stoi(id), 0, 0, "", ""), "EXT 201 JONES");
    std::lock_guard lock(Record(id)->mutex);
    EXPECT_EQ(Record(id)->strPbxDisplay, "EXT 201 JONES");
}

TEST_F(DigitalDialling, WithoutPbxSupportTheDisplayIsNotSupported) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    EXPECT_EQ(control->PbxHandsetDisplayGet(std::stoi(id), 0, 0, "", ""), "NotSupported");
    EXPECT_EQ(control->PbxHandsetDisplayGet(9999, 0, 0, "", ""), "ERROR hli not found");
    EXPECT_NE(LogText().find("      pbx display ("), std::string::npos);
}

} // namespace
