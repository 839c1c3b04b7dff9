#include "HvsTestSupport.h"

#include <hvcommon/HvClock.h>
#include <hvtesting/ScopedFixedClock.h>

#include <gtest/gtest.h>

namespace {

using hvcommon::ScriptStore;
using hvtesting::StoreWithLog;

TEST(HvsPool, ModuleSlotsAreHandedOutInOrderAndReusedLastInFirstOut) {
    StoreWithLog<> s;
    EXPECT_EQ(s.store->MemStructHvm_Get(), 1);
    EXPECT_EQ(s.store->MemStructHvm_Get(), 2);
    std::int16_t one = 1;
    s.store->MemStructHvm_Free(one);
    EXPECT_EQ(s.store->MemStructHvm_Get(), 1);
    EXPECT_EQ(s.store->MemStructHvm_Get(), 3);
}

TEST(HvsPool, FreeingTwiceLeavesTheFreeListAsAfterTheFirstFree) {
    StoreWithLog<> s;
    std::int16_t a = s.store->MemStructHvm_Get();
    std::int16_t b = s.store->MemStructHvm_Get();
    s.store->MemStructHvm_Free(a);
    s.store->MemStructHvm_Free(b);
    const std::int16_t head = s.store->iFirstFreeHvm;
    const int count = s.FreeModules();
    s.store->MemStructHvm_Free(a);
    s.store->MemStructHvm_Free(b);
    EXPECT_EQ(s.store->iFirstFreeHvm, head);
    EXPECT_EQ(s.FreeModules(), count);

    std::int16_t h = s.store->MemStructHvs_Get();
    s.store->MemStructHvs_Free(h);
    const int scripts = s.FreeScripts();
    s.store->MemStructHvs_Free(h);
    EXPECT_EQ(s.FreeScripts(), scripts);
}

TEST(HvsPool, ExhaustedPoolsAnswerMinusOneAndChangeNothing) {
    StoreWithLog<> s;
    for (int i = 1; i <= ScriptStore::kMaxHvm; ++i) ASSERT_EQ(s.store->MemStructHvm_Get(), i);
    EXPECT_EQ(s.store->MemStructHvm_Get(), -1);
    EXPECT_EQ(s.store->iFirstFreeHvm, 0);

    for (int i = 1; i <= ScriptStore::kMaxHvs; ++i) ASSERT_EQ(s.store->MemStructHvs_Get(), i);
    EXPECT_EQ(s.store->MemStructHvs_Get(), -1);
    EXPECT_EQ(s.store->iMaxHvsIdx, ScriptStore::kMaxHvs);
}

// The count of free module records is the length of the free list, whether
// its records were ever taken or not.
TEST(HvsPool, CountFreeIsTheLengthOfTheFreeList) {
    StoreWithLog<> s;
    EXPECT_EQ(s.store->MemStructHvm_CountFree(), ScriptStore::kMaxHvm);
    std::int16_t a = s.store->MemStructHvm_Get();
    s.store->MemStructHvm_Get();
    s.store->MemStructHvm_Get();
    EXPECT_EQ(s.store->MemStructHvm_CountFree(), ScriptStore::kMaxHvm - 3);
    s.store->MemStructHvm_Free(a);
    EXPECT_EQ(s.store->MemStructHvm_CountFree(), ScriptStore::kMaxHvm - 2);
    EXPECT_EQ(s.store->MemStructHvm_CountFree(), s.FreeModules());
    while (s.store->MemStructHvm_Get() > 0) {}
    EXPECT_EQ(s.store->MemStructHvm_CountFree(), 0);
    std::int16_t last = ScriptStore::kMaxHvm;
    s.store->MemStructHvm_Free(last);
    EXPECT_EQ(s.store->MemStructHvm_CountFree(), 1);

    hvcommon::DesignerScriptStore designer;
    designer.MemStructHvm_Get();
    EXPECT_EQ(designer.MemStructHvm_CountFree(), hvcommon::DesignerScriptStore::kMaxHvm - 1);
}

TEST(HvsPool, HighestScriptIndexStaysAfterItsScriptIsFreed) {
    StoreWithLog<> s;
    s.store->MemStructHvs_Get();
    std::int16_t second = s.store->MemStructHvs_Get();
    s.store->MemStructHvs_Free(second);
    EXPECT_EQ(s.store->iMaxHvsIdx, 2);
    EXPECT_TRUE(s.HasTrace(9, -1, "      MemStructHvs_ClearHvs [2]"));
}

TEST(HvsPool, FreshModuleRecordHasItsDefaults) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 15, 14, 30, 5));
    StoreWithLog<> s;
    const hvcommon::HvmRecord& m = s.store->Hvm(s.store->MemStructHvm_Get());
    EXPECT_EQ(m.ReplayCount, 2);
    EXPECT_EQ(m.ReplayPause, 5);
    EXPECT_EQ(m.RunMode, 1);
    EXPECT_EQ(m.RunWait, 1);
    EXPECT_EQ(m.GetNbrLen_Min, "0");
    EXPECT_EQ(m.GetNbrLen_Max, "0");
    EXPECT_EQ(m.lEmailSendRetries, 3);
    EXPECT_EQ(m.lEmailRetriesDelay, 10);
    EXPECT_EQ(m.iTimeSwitch_Type, 1);
    EXPECT_EQ(m.sTimeSwitch_DaysSelected, "MoTuWeThFrSaSu");
    for (int d = 0; d < 6; ++d) {
        EXPECT_EQ(m.sDialRetry[d], "2");
        EXPECT_EQ(m.sDialDelay[d], "5");
    }
    EXPECT_EQ(m.iNextHvm, -1);
    EXPECT_EQ(m.iBoxIdx, -1);
    EXPECT_EQ(m.iFree, 0);
    EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateStart, hvcommon::VbDateFromParts(2026, 3, 15));
    EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateEnd, hvcommon::VbDateFromParts(2099, 12, 12, 23, 59));
}

TEST(HvsPool, FreshScriptRecordHasItsDefaults) {
    StoreWithLog<> s;
    const hvcommon::HvsRecord& r = s.store->Hvs(s.store->MemStructHvs_Get());
    EXPECT_EQ(r.iFirstHvm, -1);
    EXPECT_EQ(r.iLastHvm, -1);
    EXPECT_EQ(r.iHvmCount, 0);
    EXPECT_EQ(r.iLinesStartingHere, -1);
    EXPECT_EQ(r.iFree, 0);
    EXPECT_EQ(r.iDocIdx, -1);
    EXPECT_EQ(r.Password, "");
}

// A reused slot carries nothing of its previous occupant, also not the fields
// that only some scripts set.
TEST(HvsPool, ReusedSlotsCarryNothingOfThePreviousOccupant) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 15, 9, 0, 0));
    StoreWithLog<> s;
    std::int16_t m = s.store->MemStructHvm_Get();
    std::int16_t h = s.store->MemStructHvs_Get();
    const hvcommon::HvmRecord freshModule = s.store->Hvm(m);
    const hvcommon::HvsRecord freshScript = s.store->Hvs(h);

    hvcommon::HvmRecord& mod = s.store->Hvm(m);
    mod.iBoxDrawState = 4;
    mod.VbsHoldPlay = "hold.wav";
    mod.GetNbrLenEnforce = 2;
    mod.iXferBridgeCallsWhen = 3;
    mod.Title = "Old";
    mod.strPlayFile[10] = "x.wav";
    mod.sDialPhone[5] = "555";
    hvcommon::HvsRecord& scr = s.store->Hvs(h);
    scr.StartWithoutAnswer = 1;
    scr.Password = "SECRET";
    scr.DefaultModuleDisplayHeight = "short";
    scr.sFileDateTime = "3/1/2026 10:00:00 AM";
    scr.iClosing = 1;
    scr.sPath = "old.hvs";

    s.store->MemStructHvm_Free(m);
    s.store->MemStructHvs_Free(h);
    ASSERT_EQ(s.store->MemStructHvm_Get(), m);
    ASSERT_EQ(s.store->MemStructHvs_Get(), h);
    EXPECT_TRUE(s.store->Hvm(m) == freshModule);
    EXPECT_TRUE(s.store->Hvs(h) == freshScript);
}

TEST(HvsPool, DesignerRecordsDifferWhereTheDesignerNeedsThem) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 15, 9, 0, 0));
    StoreWithLog<hvcommon::StoreVariant::Designer> s;
    const hvcommon::DesignerHvmRecord& m = s.store->Hvm(s.store->MemStructHvm_Get());
    for (int d = 0; d < 6; ++d) {
        EXPECT_EQ(m.sDialRetry[d], 2);
        EXPECT_EQ(m.sDialDelay[d], 5);
    }
    EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateStart, hvcommon::VbDateFromParts(2026, 3, 15));
    EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateEnd, hvcommon::VbDateFromParts(2099, 12, 31, 23, 59));
    EXPECT_EQ(s.store->Hvs(s.store->MemStructHvs_Get()).Password, "NOTSET");
}

TEST(HvsPool, KeyActionNames) {
    StoreWithLog<> s;
    const auto& names = s.store->KeyActionNames;
    EXPECT_EQ(names[1], "PLAY ACTION - Volume Up");
    EXPECT_EQ(names[12], "PLAY ACTION - Speed Reset");
    EXPECT_EQ(names[13], "RECORD ACTION - Pause");
    EXPECT_EQ(names[22], "RECORD ACTION - Delete All Recording");
    EXPECT_EQ(names[23], "");
    EXPECT_EQ(names[25], "");
}

TEST(HvsPool, SayNbrTypeName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Number", "Number"},
        {"Amount Dollars", "Amount - Dollars"},
        {"amount dollars", "Digits"},
        {"Amount Cents, Decimal Point", "Amount - Dollars and Cents"},
        {"Date MMDDHHNN", "Date & Time - MMDDHHNN"},
        {"Time HHNN (24 hour)", "Time 24 hour - HHNN"},
        {"Date - MMDD", "Digits"},
        {"", "Digits"},
    };
    for (const auto& [name, mapped] : cases) EXPECT_EQ(hvcommon::SayNbrTypeName(name), mapped) << name;
}

TEST(HvsPool, IndexOutsideThePoolRaisesAnError) {
    StoreWithLog<> s;
    std::int16_t zero = 0;
    std::int16_t past = ScriptStore::kMaxHvs + 1;
    EXPECT_THROW(s.store->MemStructHvm_Free(zero), hvcommon::ScriptValueError);
    EXPECT_THROW(s.store->MemStructHvs_Free(past), hvcommon::ScriptValueError);
}

} // namespace
