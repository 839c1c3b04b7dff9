// Outgoing calls and dialling through the control on the simulated switch:
// every call-progress result of an analog call, the call without analysis,
// the refusals that must reach the caller, the dial kept while the channel
// is busy, and the choice of analysis by option word and digits.
#include <gtest/gtest.h>

#include <voiceboard/FarEnd.h>

#include "DiallingFixture.h"

namespace {

using voiceboard::sim::Answer;
using voiceboard::sim::AnswerPlan;

class AnalogDialling : public zkteltest::DiallingOnSwitch {
protected:
    void SetUp() override { Start(); }

    // A call made through the control, answered as planned, its analysis
    // reported; the line hung up again.
    std::string CallAndWait(const std::string& id, const std::string& channel, const std::string& expected,
                            double simSeconds) {
        const std::string dialled = "DialogicEvent " + id + " 135 TDX_SETHOOK 0 0 0 [DX_OFFHOOK] [CALL_OUTBOUND] []";
        const std::size_t dialsBefore = Far(channel, "dial").size();
        EXPECT_EQ(control->LineMakeCall(std::stoi(id), 0, "5551234", "DX_PAMDENABLE", 30, 0, 0, "", ""), "");
        // The number is dialled when the off-hook completes on the board's thread: the switch's time
        // moves in small steps until the board has begun to dial, so that a slow thread does not eat
        // the time the answer needs.
        EXPECT_TRUE(RunUntil([&] { return HostHas(dialled); }, 5, 0.05)) << dialled;
        EXPECT_TRUE(RunUntil([&] { return Far(channel, "dial").size() > dialsBefore; }, 5, 0.05)) << "dialling";
        EXPECT_TRUE(RunUntil([&] { return HostHas(expected); }, simSeconds, simSeconds > 20 ? 0.5 : 0.05)) << expected;
        EXPECT_LT(IndexOf(dialled), IndexOf(expected)) << "the off-hook is reported before the result";
        return expected;
    }
    void HangUp(const std::string& id) {
        host.events.clear();
        EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0);
        EXPECT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
        host.events.clear();
    }
};

TEST_F(AnalogDialling, EachCallProgressResultOfAnAnalogCallReachesTheHost) {
    const std::string id = OpenAnalog("dxxxB1C1");
    const std::string callp = "DialogicEvent " + id + " 133 TDX_CALLP ";
    struct Case {
        Answer how;
        std::string event;
        std::string outcome;
        double seconds;
    } cases[] = {
        {Answer::Person, callp + "10 3 0 [TDX_CALLP] [CR_CNCT] [CON_PVD]", "person", 10},
        {Answer::Machine, callp + "10 4 0 [TDX_CALLP] [CR_CNCT] [CON_PAMD]", "machine", 10},
        {Answer::Busy, callp + "7 0 0 [CR_BUSY] [] []", "busy", 10},
        {Answer::NoAnswer, callp + "8 0 0 [CR_NOANS] [] []", "noanswer", 70},
        {Answer::NoRingback, callp + "9 0 0 [CR_NORB] [] []", "noringback", 45},
        {Answer::Sit, callp + "11 0 0 [CR_CEPT] [] []", "sit", 10},
        {Answer::Fax, callp + "18 0 0 [CR_FAXTONE] [] []", "fax", 10},
        {Answer::NoDialTone, callp + "17 0 0 [CR_NODIALTONE] [] []", "nodialtone", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(voiceboard::sim::AnswerName(c.how));
        const std::size_t dialsBefore = Far("dxxxB1C1", "dial").size();
        ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", AnswerPlan{c.how, 1.0}), "");
        CallAndWait(id, "dxxxB1C1", c.event, c.seconds);
        // The far end saw the number dialled, and the call ended as planned.
        const auto dials = Far("dxxxB1C1", "dial");
        ASSERT_EQ(dials.size(), dialsBefore + 1);
        EXPECT_EQ(dials.back().details.at("digits"), "5551234");
        const auto calls = sw->CallLog();
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(calls.back().callProgress);
        EXPECT_EQ(calls.back().outcome, c.outcome);
        if (c.how == Answer::NoDialTone) {
            EXPECT_TRUE(HostHas("DialogicEvent " + id + " 135 RLS_LCSENSE 0 0 0 [DX_OFFHOOK] [CALL_OUTBOUND] []"))
                << "a line without loop current is reported, and dialled all the same";
        }
        HangUp(id);
    }
}

TEST_F(AnalogDialling, WithoutAnalysisTheCallIsConnectedWhenTheNumberIsDialledAndCarriesTheDialPrefix) {
    const std::string id = OpenAnalog("dxxxB1C2");
    Configure(id, "prefix.xml",
              "<ConfigLine><rules><rule><key>DialPrefix</key><value>0</value></rule></rules></ConfigLine>");
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C2", AnswerPlan{Answer::Person, 0.5}), "");
    ASSERT_EQ(control->LineMakeCall(std::stoi(id), 0, "12", "CONNECT_IMMEDIATELY", 30, 0, 0, "", ""), "");
    const std::string connected = "LineEvCallState " + id + " " + id + " 0x100 0 0";
    ASSERT_TRUE(RunUntilHost(connected));
    const std::string dialEnd = "DialogicEvent " + id + " 132 TDX_DIAL 0 0 0 [] [] []";
    EXPECT_LT(IndexOf(dialEnd), IndexOf(connected));
    const auto dials = Far("dxxxB1C2", "dial");
    ASSERT_EQ(dials.size(), 1u);
    EXPECT_EQ(dials[0].details.at("digits"), "012");
    EXPECT_FALSE(sw->CallLog().back().callProgress);
    for (const std::string& e : host.events) EXPECT_EQ(e.rfind("PlayEnd", 0), std::string::npos) << e;
    EXPECT_EQ(Record(id)->gc_call_state.load(), GCST_CONNECTED);
}

TEST_F(AnalogDialling, RefusedRequestsAnswerWithAnErrorInsteadOfLeavingTheCallerWaiting) {
    const std::string id = OpenAnalog("dxxxB1C3");
    zktel::LineInfo* record = Record(id);
    ASSERT_NE(record, nullptr);

    // The board refuses the off-hook: no completion will follow.
    sw->FailNext("dxxxB1C3", "dx_sethook", EDX_SYSTEM);
    const std::string offhook = control->LineMakeCall(std::stoi(id), 0, "5551234", "", 30, 0, 0, "", "");
    EXPECT_EQ(offhook.rfind("ERROR dx_sethook(", 0), 0u) << offhook;

    // The board refuses a dial on an idle channel: no end event will follow.
    sw->FailNext("dxxxB1C3", "dx_dial", EDX_SYSTEM);
    const std::string dial = control->Dial(std::stoi(id), 5, "123", "", 0, 0, "", "");
    EXPECT_EQ(dial.rfind("ERROR dx_dial(", 0), 0u) << dial;

    // A number that does not fit its field is refused whole; the line is left as it was.
    record->iCallDirection.store(zktel::kNoCall);
    const std::string longNumber(100, '5');
    EXPECT_NE(control->LineMakeCall(std::stoi(id), 0, longNumber, "", 30, 0, 0, "", "").find("longer than 99"),
              std::string::npos);
    EXPECT_EQ(record->iCallDirection.load(), zktel::kNoCall);
    EXPECT_NE(control->Dial(std::stoi(id), 6, std::string(100, '1'), "", 0, 0, "", "").find("longer than 99"),
              std::string::npos);
    Settle();
    EXPECT_TRUE(Far("dxxxB1C3", "offhook").empty());
    EXPECT_TRUE(Far("dxxxB1C3", "dial").empty());

    // An arriving call keeps the line.
    record->iCallDirection.store(zktel::kCallInbound);
    EXPECT_EQ(control->LineMakeCall(std::stoi(id), 0, "5551234", "", 30, 0, 0, "", ""),
              "Inbound call arriving on this line. Outgoing call canceled.");
    EXPECT_EQ(control->LineMakeCall(9999, 0, "5551234", "", 30, 0, 0, "", ""), "ERROR hli not found");
    EXPECT_EQ(control->Dial(9999, 1, "1", "", 0, 0, "", ""), "ERROR hli not found");
}

TEST_F(AnalogDialling, TheFarEndLinkChoosesTheAnswerAndSeesTheNumberDialled) {
    const std::string id = OpenAnalog("dxxxB1C2");
    const std::string set =
        voiceboard::sim::HandleFarEndLine(*sw, R"({"cmd":"answer-next","channel":"dxxxB1C2","how":"busy","after":1})");
    ASSERT_NE(set.find("\"ok\":true"), std::string::npos) << set;
    CallAndWait(id, "dxxxB1C2", "DialogicEvent " + id + " 133 TDX_CALLP 7 0 0 [CR_BUSY] [] []", 10);
    const std::string calls = voiceboard::sim::HandleFarEndLine(*sw, R"({"cmd":"calls","channel":""})");
    EXPECT_NE(calls.find(R"("channel":"dxxxB1C2")"), std::string::npos) << calls;
    EXPECT_NE(calls.find(R"("number":"5551234")"), std::string::npos) << calls;
    EXPECT_NE(calls.find(R"("outcome":"busy")"), std::string::npos) << calls;
}

class ConnectedAnalogLine : public AnalogDialling {
protected:
    void SetUp() override {
        AnalogDialling::SetUp();
        id = OpenAnalog("dxxxB1C4");
        ASSERT_EQ(sw->SetNextAnswer("dxxxB1C4", AnswerPlan{Answer::Person, 0.5}), "");
        ASSERT_EQ(control->LineMakeCall(std::stoi(id), 0, "200", "CONNECT_IMMEDIATELY", 30, 0, 0, "", ""), "");
        ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));
        ASSERT_TRUE(RunUntil([this] {
            for (const auto& c : sw->CallLog())
                if (c.channel == "dxxxB1C4" && c.outcome == "person") return true;
            return false;
        }));
        record = Record(id);
        ASSERT_NE(record, nullptr);
        host.events.clear();
    }
    std::size_t DialsOf(const std::string& digits) const {
        std::size_t n = 0;
        for (const auto& e : Far("dxxxB1C4", "dial"))
            if (e.details.at("digits") == digits) ++n;
        return n;
    }
    std::string id;
    zktel::LineInfo* record = nullptr;
};

TEST_F(ConnectedAnalogLine, ADialWhileTheChannelIsBusyStopsItAndIsMadeOnceWhenTheQueueServesTheLine) {
    ASSERT_EQ(control->Dial(std::stoi(id), 8, "12345678", "", 0, 0, "", ""), "");
    EXPECT_EQ(ATDX_STATE(record->chdev.load()), CS_DIAL);
    ASSERT_EQ(control->Dial(std::stoi(id), 9, "4!5", "", 0, 0, "", ""), "");
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->strDialString, "4&5") << "a hook flash reaches the board as \"&\"";
    }
    // The stopped dial ends under the new task id, as the host's id now stands in the line.
    ASSERT_TRUE(RunUntilHost("PlayEnd " + id + " 9", 5));
    EXPECT_EQ(DialsOf("12345678"), 0u) << "the first dial was stopped";
    // The queue makes the kept dial when the channel is idle; made once, whoever takes it first.
    control->DiallerPart().StartPendingDial(*record);
    EXPECT_FALSE(control->DiallerPart().StartPendingDial(*record)) << "nothing is kept any more";
    ASSERT_TRUE(RunUntilHost("PlayEnd " + id + " 0", 5)) << "the kept dial ends as a play of id 0";
    EXPECT_EQ(DialsOf("4&5"), 1u);
    EXPECT_NE(LogText().find("      dx_stopch call in Dial"), std::string::npos);
}

TEST_F(ConnectedAnalogLine, TheOptionWordAndTheDigitsChooseWhetherAHostDialIsAnalysed) {
    struct Case {
        std::string digits, option;
        bool analysed;
        unsigned short flag;
    } cases[] = {
        {"9", "", false, DX_OPTDIS},
        {"9", "CONNECT_IMMEDIATELY", false, DX_OPTDIS},
        {"9", "connect_immediately", false, DX_OPTDIS},
        {"9", " DX_OPTDIS", false, DX_OPTDIS},
        {"9x", "DX_OPTDIS", false, DX_OPTDIS},
        {"L9", "DX_OPTDIS", true, DX_OPTDIS},
        {"l9", "DX_OPTDIS", true, DX_OPTDIS},
        {"9I", "", true, DX_OPTDIS},
        {"9X", "", true, DX_OPTDIS},
        {"9", "DX_OPTNOCON", true, 3},
        {"9", "DX_PVDENABLE", true, 4},
        {"9", "DX_PVDOPTNOCON", true, 6},
        {"9", "DX_PAMDENABLE", true, 7},
        {"9", "DX_PAMDOPTEN", true, 8},
    };
    int task = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits + " / " + c.option);
        host.events.clear();
        ++task;
        ASSERT_EQ(control->Dial(std::stoi(id), task, c.digits, c.option, 0, 0, "", ""), "");
        DX_CAP cap{};
        {
            std::lock_guard lock(record->mutex);
            cap = record->zDial_DxCap;
        }
        EXPECT_EQ(cap.ca_intflg, c.flag);
        // The dial profile only with analysis asked for; without, the library's defaults.
        EXPECT_EQ(cap.ca_noanswer, c.flag == DX_OPTDIS ? 3000 : 9000);
        const std::string end =
            c.analysed ? "DialogicEvent " + id + " 133 TDX_CALLP" : "PlayEnd " + id + " " + std::to_string(task);
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const std::string& e : host.events)
                    if (e.rfind(end, 0) == 0) return true;
                return false;
            },
            10))
            << end;
    }
}

TEST_F(AnalogDialling, AMakeCallWritesItsOwnCallProgressProfile) {
    const std::string id = OpenAnalog("dxxxB1C1");
    ASSERT_EQ(control->LineMakeCall(std::stoi(id), 0, "1", "DX_OPTDIS", 30, 0, 0, "", ""), "");
    zktel::LineInfo* record = Record(id);
    std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->zDial_DxCap.ca_intflg, DX_OPTDIS);
    EXPECT_EQ(record->zDial_DxCap.ca_cnosig, 2000);
    EXPECT_EQ(record->zDial_DxCap.ca_noanswer, 5500);
    EXPECT_EQ(record->zDial_DxCap.ca_pamd_qtemp, 11);
    EXPECT_EQ(record->strCallProgressOptions, "DX_OPTDIS");
}

} // namespace
