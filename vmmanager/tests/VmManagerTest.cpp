// The voicemail manager's window, offscreen, driven through its handlers as a
// user's clicks and focus changes would: boxes and lists to the box list file,
// the settings pages to HV.INI, a box's messages over a folder of message
// files, greetings recorded through a stand-in recorder and played through a
// stand-in player.
#include <gtest/gtest.h>

#include <hvcommon/CRegistry.h>
#include <hvcommon/Help.h>
#include <hvcommon/Logger.h>
#include <hvcommon/VmBoxList.h>
#include <hvcommon/modSettings.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvtesting/WindowChecks.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include "frmVmailCfg.h"

using hvcommon::DialogAnswer;
using vmmgr::frmVmailCfg;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The player and the recorder the window is given: the player keeps what it
// was asked to play; the recorder "records" by appending sound to the file
// it is started on.
struct StandIns {
    std::vector<std::string> played;
    std::vector<std::string> players; // the player command each play was given
    std::string playerMissing; // when set, every play fails with this
    std::vector<std::vector<std::string>> edited;
    bool editorStarts = true;
    std::optional<std::uint64_t> freeBytes;

    vmmgr::VmServices Services() {
        vmmgr::VmServices s;
        s.playSound = [this](const std::string& player, const std::string& p, std::string* error) {
            players.push_back(player);
            if (!playerMissing.empty()) {
                if (error) *error = playerMissing;
                return false;
            }
            played.push_back(p);
            return true;
        };
        s.startEditor = [this](const std::vector<std::string>& argv, std::string* error) {
            edited.push_back(argv);
            if (!editorStarts) {
                if (error) *error = "not found";
                return 0;
            }
            std::ofstream(argv.back(), std::ios::binary | std::ios::app) << std::string(11025, '\x80');
            return 4242;
        };
        s.openHelp = [](const std::string&, int) {};
        s.freeBytes = [this](const std::string&) { return freeBytes; };
        return s;
    }
};

const char* kBoxList =
    "<?xml version=\"1.0\"?>\r\n"
    "<VmSystem>\r\n"
    "<VoicemailBoxes>\r\n"
    "<VoicemailBox Id=\"10\"><Pin>4821</Pin><Name>Sales</Name><Ext>210</Ext><Description>Front desk</Description>"
    "<PhoneForward>5551234</PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage>"
    "<EmailForward></EmailForward><OnReceive></OnReceive><Groups><Group>east</Group></Groups><CopyTo></CopyTo>"
    "<FtpUpload>0</FtpUpload><DeleteAfterForward>0</DeleteAfterForward><MsgLenMin>3</MsgLenMin>"
    "<MsgLenMax>300</MsgLenMax><VmbMaxSize>60</VmbMaxSize></VoicemailBox>\r\n"
    "<VoicemailBox Id=\"100\"><Pin>1111</Pin><Name>Support</Name><Ext>300</Ext><Description></Description>"
    "<PhoneForward></PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage>"
    "<EmailForward>help@example.invalid</EmailForward><OnReceive></OnReceive><Groups></Groups><CopyTo></CopyTo>"
    "<FtpUpload>0</FtpUpload><DeleteAfterForward>0</DeleteAfterForward><MsgLenMin>3</MsgLenMin>"
    "<MsgLenMax>300</MsgLenMax><VmbMaxSize>60</VmbMaxSize></VoicemailBox>\r\n"
    "<VoicemailBox Id=\"101\"><Pin>2222</Pin><Name>Billing</Name><Ext>301</Ext><Description></Description>"
    "<PhoneForward></PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage>"
    "<EmailForward></EmailForward><OnReceive></OnReceive><Groups></Groups><CopyTo></CopyTo>"
    "<FtpUpload>0</FtpUpload><DeleteAfterForward>0</DeleteAfterForward><MsgLenMin>3</MsgLenMin>"
    "<MsgLenMax>300</MsgLenMax><VmbMaxSize>60</VmbMaxSize></VoicemailBox>\r\n"
    "</VoicemailBoxes>\r\n"
    "<DistributionLists>\r\n"
    "<DistributionList Id=\"7\"><ListOwner>10</ListOwner><Members><Member>100</Member><Member>101</Member>"
    "</Members></DistributionList>\r\n"
    "<DistributionList Id=\"8\"><ListOwner>100</ListOwner><Members><Member>10</Member></Members>"
    "</DistributionList>\r\n"
    "</DistributionLists>\r\n"
    "</VmSystem>\r\n";

// A program folder with the starter files and the box list above.
struct Folder {
    hvtesting::TempProgramFolder home;
    std::string list;
    explicit Folder(const char* boxList = kBoxList, bool starter = true) {
        if (starter) home.CopyStarter();
        if (boxList)
            list = home.WriteFile("data\\VmBoxList.xml", boxList, hvtesting::LineEnds::AsGiven);
        else
            list = home.Path("data\\VmBoxList.xml");
        ::mkdir(home.Path("data\\VmSave").c_str(), 0700);
        ::mkdir(home.Path("data\\VmWelc").c_str(), 0700);
    }
    std::string Ini(const std::string& section, const std::string& key) {
        hvcommon::modSettings s;
        s.SetIniPath();
        return s.GetIniStringEx(section, key, "(absent)");
    }
    void SetIni(const std::string& section, const std::string& key, const std::string& value) {
        hvcommon::modSettings s;
        s.SetIniPath();
        s.SetIniString(section, key, value);
    }
    std::string Message(const std::string& name, std::size_t bytes) {
        return home.WriteFile("data\\VmSave\\" + name, std::string(bytes, 'x'), hvtesting::LineEnds::AsGiven);
    }
};

std::unique_ptr<frmVmailCfg> Open(StandIns& s) {
    auto w = std::make_unique<frmVmailCfg>(s.Services());
    w->Form_Load();
    return w;
}

void Type(QLineEdit& e, const std::string& text) { e.setText(QString::fromLatin1(text.c_str())); }

} // namespace

TEST(VmManagerBoxes, StartUpShowsTheBoxesWithTheLastSelectedAndAnUnchangedListIsNotRewritten) {
    Folder f;
    StandIns s;
    struct stat before {};
    ASSERT_EQ(::stat(f.list.c_str(), &before), 0);
    auto w = Open(s);
    EXPECT_EQ(w->windowTitle().toStdString(), "Voicemail Manager v" HV_VERSION_TEXT);
    // The version is the build's major.minor.revision, never left empty.
    EXPECT_TRUE(std::regex_match(w->windowTitle().toStdString(), std::regex(R"(Voicemail Manager v\d+\.\d+\.\d+)")))
        << w->windowTitle().toStdString();
    ASSERT_EQ(w->gridVmbList.rowCount(), 3);
    EXPECT_EQ(w->BoxCell(1, 0), "10");
    EXPECT_EQ(w->BoxCell(1, 1), "Sales");
    EXPECT_EQ(w->BoxCell(1, 2), "210");
    EXPECT_FALSE(w->BoxCell(1, 3).empty()); // phone forward mark
    EXPECT_TRUE(w->BoxCell(1, 4).empty());
    EXPECT_FALSE(w->BoxCell(2, 4).empty()); // e-mail forward mark
    EXPECT_EQ(w->lblMsgCount[2].text().toStdString(), "3");
    EXPECT_EQ(w->sSelectedVmbId, "101");
    EXPECT_EQ(w->gridVmbList.currentRow(), 2);
    // The first list is shown in the list fields.
    EXPECT_EQ(w->txtDistListId.text().toStdString(), "7");
    EXPECT_EQ(w->txtDistListMembers.text().toStdString(), "100,101");
    // Nothing changed: the file is left as it was (same file, same bytes).
    w->cmdVmCfgExit_Click();
    EXPECT_TRUE(w->Unloaded());
    struct stat after {};
    ASSERT_EQ(::stat(f.list.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadAll(f.list), kBoxList);
}

TEST(VmManagerBoxes, AddEditAndDeleteReachTheFileByteForByte) {
    Folder f;
    StandIns s;
    {
        auto w = Open(s);
        // Add a box whose number and PIN are typed among other characters.
        Type(w->txtNewVmb[0], "12a-3 4");
        Type(w->txtNewVmb[1], "98x765");
        Type(w->txtNewVmb[9], "  New box  ");
        w->txtComments.setPlainText("line one\nline two\r\nthree");
        Type(w->Text1[0], "0");
        Type(w->Text1[1], "50000");
        Type(w->Text1[2], "word");
        w->cmdAddThisVmbId_Click();
        EXPECT_EQ(w->txtComments.toPlainText().toStdString(), "line oneline twothree");
        // Not in the grid until the page is shown again.
        EXPECT_EQ(w->gridVmbList.rowCount(), 3);
        w->SSTab1.setCurrentIndex(2);
        w->SSTab1.setCurrentIndex(0);
        ASSERT_EQ(w->gridVmbList.rowCount(), 4);
        EXPECT_EQ(w->BoxCell(4, 0), "1234");
        EXPECT_EQ(w->BoxCell(4, 1), "New box");

        // Edit box 10 through Modify and a focus change.
        w->SelectBoxRow(1);
        w->cmdVmbModify_Click();
        EXPECT_EQ(w->SSTab1.currentIndex(), 1);
        EXPECT_EQ(w->txtNewVmb[1].echoMode(), QLineEdit::Password);
        EXPECT_EQ(w->txtNewVmb[1].text().toStdString(), "4821");
        Type(w->Text1[0], "3");
        Type(w->Text1[1], "300");
        Type(w->Text1[2], "60");
        Type(w->txtNewVmb[9], "Sales East");
        w->chkUploadToFtp.setChecked(true);
        w->txtNewVmb_LostFocus(9);

        // Delete box 100 (its greeting goes with it).
        const std::string greeting = f.home.WriteFile("data\\VmWelc\\100.wav", "RIFF", hvtesting::LineEnds::AsGiven);
        const std::string vox = f.home.WriteFile("data\\VmWelc\\100.vox", "x", hvtesting::LineEnds::AsGiven);
        w->SSTab1.setCurrentIndex(0);
        w->SelectBoxRow(2);
        ASSERT_EQ(w->sSelectedVmbId, "100");
        w->cmdDeleteVmb_Click();
        EXPECT_FALSE(Exists(greeting));
        EXPECT_FALSE(Exists(vox));
        EXPECT_EQ(w->gridVmbList.rowCount(), 3);
        EXPECT_EQ(w->lblMsgCount[2].text().toStdString(), "3");
        // The selection has moved onto the box now in that row.
        EXPECT_EQ(w->sSelectedVmbId, "101");
        w->close();
    }
    const std::string want =
        "<?xml version=\"1.0\"?>\r\n"
        "<VmSystem>\r\n"
        "<VoicemailBoxes>\r\n"
        "<VoicemailBox Id=\"10\"><Pin>4821</Pin><Name>Sales East</Name><Ext>210</Ext><Description>Front desk"
        "</Description><PhoneForward>5551234</PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage>"
        "<EmailForward></EmailForward><OnReceive></OnReceive><Groups><Group>east</Group></Groups><CopyTo></CopyTo>"
        "<FtpUpload>1</FtpUpload><DeleteAfterForward>0</DeleteAfterForward><MsgLenMin>3</MsgLenMin>"
        "<MsgLenMax>300</MsgLenMax><VmbMaxSize>60</VmbMaxSize></VoicemailBox>\r\n"
        "<VoicemailBox Id=\"101\"><Pin>2222</Pin><Name>Billing</Name><Ext>301</Ext><Description></Description>"
        "<PhoneForward></PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage>"
        "<EmailForward></EmailForward><OnReceive></OnReceive><Groups></Groups><CopyTo></CopyTo>"
        "<FtpUpload>0</FtpUpload><DeleteAfterForward>0</DeleteAfterForward><MsgLenMin>3</MsgLenMin>"
        "<MsgLenMax>300</MsgLenMax><VmbMaxSize>60</VmbMaxSize></VoicemailBox>\r\n"
        "<VoicemailBox Id=\"1234\"><Pin>9876</Pin><Name>New box</Name><Ext></Ext><Description>line oneline twothree"
        "</Description><PhoneForward></PhoneForward><PagerNumber></PagerNumber><PagerMessage></PagerMessage>"
        "<EmailForward></EmailForward><OnReceive></OnReceive><Groups></Groups><CopyTo></CopyTo>"
        "<FtpUpload>0</FtpUpload><DeleteAfterForward>0</DeleteAfterForward><MsgLenMin>1</MsgLenMin>"
        "<MsgLenMax>36000</MsgLenMax><VmbMaxSize>1</VmbMaxSize></VoicemailBox>\r\n"
        "</VoicemailBoxes>\r\n"
        "<DistributionLists>\r\n"
        "<DistributionList Id=\"7\"><ListOwner>10</ListOwner><Members><Member>100</Member><Member>101</Member>"
        "</Members></DistributionList>\r\n"
        "<DistributionList Id=\"8\"><ListOwner>100</ListOwner><Members><Member>10</Member></Members>"
        "</DistributionList>\r\n"
        "</DistributionLists>\r\n"
        "</VmSystem>\r\n";
    EXPECT_EQ(ReadAll(f.list), want);
}

TEST(VmManagerBoxes, AFocusChangeStoresOnlyIntoTheLoadedBoxAndNextAndPreviousStopAtTheEnds) {
    Folder f;
    StandIns s;
    auto w = Open(s);
    w->SelectBoxRow(1);
    w->cmdVmbModify_Click();
    ASSERT_EQ(w->iCurVmbIdx, 1);
    // The number of another box typed in: a focus change stores nothing.
    Type(w->txtNewVmb[0], "100");
    Type(w->txtNewVmb[9], "Overwritten");
    w->txtNewVmb_LostFocus(9);
    ASSERT_GT(w->boxes.VmbFind("10"), 0);
    EXPECT_EQ(w->boxes.VmbLoadArray[w->boxes.VmbFind("100")].Name, "Support");
    EXPECT_EQ(w->boxes.VmbLoadArray[w->boxes.VmbFind("10")].Name, "Sales");
    EXPECT_FALSE(w->boxListChanged);
    // A new number: nothing until Add, which appends and leaves box 10 alone.
    Type(w->txtNewVmb[0], "555");
    w->txtNewVmb_LostFocus(11);
    EXPECT_EQ(w->boxes.VmbFind("555"), -1);
    w->cmdAddThisVmbId_Click();
    EXPECT_EQ(w->boxes.VmbFind("555"), 4);
    EXPECT_EQ(w->boxes.VmbLoadArray[4].Name, "Overwritten");
    EXPECT_EQ(w->boxes.VmbLoadArray[1].Name, "Sales");
    // Add with the number of a box in the table updates that box.
    Type(w->txtNewVmb[0], "100");
    w->cmdAddThisVmbId_Click();
    EXPECT_EQ(w->boxes.UBound(), 4);
    EXPECT_EQ(w->boxes.VmbLoadArray[w->boxes.VmbFind("100")].Name, "Overwritten");
    // Next and previous walk the table and stop silently at its ends.
    w->sSelectedVmbId = "10";
    w->cmdVmbModify_Click();
    w->cmdPrev_Click();
    EXPECT_EQ(w->iCurVmbIdx, 1);
    w->cmdNext_Click();
    EXPECT_EQ(w->txtNewVmb[0].text().toStdString(), "100");
    w->cmdNext_Click();
    w->cmdNext_Click();
    EXPECT_EQ(w->iCurVmbIdx, 4);
    w->cmdNext_Click();
    EXPECT_EQ(w->iCurVmbIdx, 4);
    EXPECT_EQ(w->txtNewVmb[0].text().toStdString(), "555");
}

TEST(VmManagerBoxes, APinComesFromTheFieldOrTheDefaultPinSettingAndNeverReachesTheLog) {
    Folder f;
    f.SetIni("Log", "VoicemailManager", "5");
    StandIns s;
    {
        // The starter's DefaultPin setting fills an empty PIN field.
        auto w = Open(s);
        Type(w->txtNewVmb[0], "300");
        w->cmdAddThisVmbId_Click();
        EXPECT_EQ(w->boxes.VmbLoadArray[w->boxes.VmbFind("300")].Pin, "7391");
        w->close();
    }
    f.SetIni("HvVmMgr", "DefaultPin", "");
    {
        // Without a default PIN a new box is refused until a PIN is typed.
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        auto w = Open(s);
        Type(w->txtNewVmb[0], "301");
        w->cmdAddThisVmbId_Click();
        EXPECT_EQ(w->boxes.VmbFind("301"), -1);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "Please enter a PIN for mailbox 301 (up to four digits).");
        // An existing box edited with the PIN field emptied keeps its PIN.
        w->sSelectedVmbId = "10";
        w->cmdVmbModify_Click();
        Type(w->txtNewVmb[1], "");
        Type(w->txtNewVmb[9], "Sales 2");
        w->txtNewVmb_LostFocus(9);
        EXPECT_EQ(w->boxes.VmbLoadArray[w->boxes.VmbFind("10")].Pin, "4821");
        EXPECT_EQ(w->boxes.VmbLoadArray[w->boxes.VmbFind("10")].Name, "Sales 2");
        w->close();
    }
    hvcommon::FlushTraceLogs();
    std::string logs;
    for (const auto& e : std::filesystem::directory_iterator(f.home.Path("log"))) logs += ReadAll(e.path().string());
    EXPECT_NE(logs.find("vm    vmb 10 vmbLoadArrayIdx="), std::string::npos);
    for (const char* pin : {"4821", "7391", "1111", "2222"}) EXPECT_EQ(logs.find(pin), std::string::npos) << pin;
}

TEST(VmManagerBoxes, DeleteAsksWhenSetAndTwoDeletesRemoveTwoBoxesWithTheirOwnGreetings) {
    Folder f;
    f.SetIni("HvVmMgr", "ConfirmDelete", "1");
    StandIns s;
    const std::string g10 = f.home.WriteFile("data\\VmWelc\\10.wav", "RIFF", hvtesting::LineEnds::AsGiven);
    const std::string g100 = f.home.WriteFile("data\\VmWelc\\100.wav", "RIFF", hvtesting::LineEnds::AsGiven);
    const std::string g101 = f.home.WriteFile("data\\VmWelc\\101.wav", "RIFF", hvtesting::LineEnds::AsGiven);
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbNo), DialogAnswer::Button(hvcommon::vbYes),
                                        DialogAnswer::Button(hvcommon::vbYes)});
    auto w = Open(s);
    w->SelectBoxRow(1);
    w->cmdDeleteVmb_Click(); // answered No
    EXPECT_TRUE(Exists(g10));
    EXPECT_EQ(w->boxes.UBound(), 3);
    w->cmdDeleteVmb_Click();
    w->cmdDeleteVmb_Click();
    ASSERT_EQ(dialogs.Asked().size(), 3u);
    EXPECT_EQ(dialogs.Asked()[0].prompt, "Are you sure you want to delete mailbox 10 ?");
    EXPECT_EQ(dialogs.Asked()[2].prompt, "Are you sure you want to delete mailbox 100 ?");
    EXPECT_EQ(dialogs.Asked()[0].title, "Halvern Voicemail Manager");
    EXPECT_FALSE(Exists(g10));
    EXPECT_FALSE(Exists(g100));
    EXPECT_TRUE(Exists(g101));
    ASSERT_EQ(w->boxes.UBound(), 1);
    EXPECT_EQ(w->boxes.VmbLoadArray[1].Id, "101");
    EXPECT_EQ(w->gridVmbList.rowCount(), 1);
    EXPECT_EQ(w->sSelectedVmbId, "101");
}

TEST(VmManagerLists, ListsAreEditedInPlaceAddedAndDeleted) {
    Folder f;
    StandIns s;
    {
        auto w = Open(s);
        // Typing into the members field changes the shown list at once, untrimmed.
        Type(w->txtDistListMembers, "101, 102 ,103");
        EXPECT_EQ(w->boxes.DistListArray[1].Members, "101, 102 ,103");
        EXPECT_EQ(w->DistCell(1, 2), "101, 102 ,103");
        // Selecting another list copies nothing into the one before.
        w->SelectDistListRow(2);
        EXPECT_EQ(w->txtDistListId.text().toStdString(), "8");
        EXPECT_EQ(w->boxes.DistListArray[1].ListOwner, "10");
        EXPECT_EQ(w->boxes.DistListArray[1].Members, "101, 102 ,103");
        EXPECT_EQ(w->boxes.DistListArray[2].Members, "10");
        // A new id detaches the fields; Add appends the new list.
        Type(w->txtDistListId, " 9 ");
        Type(w->txtDistListOwner, "101");
        EXPECT_EQ(w->boxes.DistListArray[2].ListOwner, "100");
        EXPECT_EQ(w->DistCell(2, 1), "100");
        w->cmdAddThisDistList_Click();
        ASSERT_EQ(w->gridDistList.rowCount(), 3);
        EXPECT_EQ(w->DistCell(3, 0), "9");
        EXPECT_EQ(w->boxes.DistListArray[3].ListOwner, "101");
        // An empty id is taken, and left out of the file.
        Type(w->txtDistListId, "");
        w->cmdAddThisDistList_Click();
        EXPECT_EQ(w->gridDistList.rowCount(), 4);
        // Delete the selected list (8).
        w->SelectDistListRow(2);
        w->cmdDeleteDistList_Click();
        EXPECT_EQ(w->gridDistList.rowCount(), 3);
        EXPECT_TRUE(w->txtDistListId.text().isEmpty());
        EXPECT_TRUE(w->boxes.DistListArray[2].Id.empty());
        w->close();
    }
    const std::string text = ReadAll(f.list);
    const std::string lists = text.substr(text.find("<DistributionLists>"));
    EXPECT_EQ(lists,
              "<DistributionLists>\r\n"
              "<DistributionList Id=\"7\"><ListOwner>10</ListOwner><Members><Member>101</Member>"
              "<Member>102</Member><Member>103</Member></Members></DistributionList>\r\n"
              "<DistributionList Id=\"9\"><ListOwner>101</ListOwner><Members><Member>10</Member></Members>"
              "</DistributionList>\r\n"
              "</DistributionLists>\r\n"
              "</VmSystem>\r\n");
    // The box lines are those of the file read.
    EXPECT_EQ(text.substr(0, text.find("<DistributionLists>")),
              std::string(kBoxList).substr(0, std::string(kBoxList).find("<DistributionLists>")));
}

TEST(VmManagerBoxes, ASaveOverAListReplacedMeanwhileAsksFirst) {
    for (const int answer : {hvcommon::vbNo, hvcommon::vbYes}) {
        Folder f;
        StandIns s;
        auto w = Open(s);
        // Another writer (the engine, another manager) replaces the file.
        hvcommon::VmBoxList other;
        other.VmailLibInit();
        other.VmbLoadArray[other.VmbFind("100")].Name = "Theirs";
        ASSERT_EQ(other.VmbLoadArraySaveXML(), hvcommon::VmSaveResult::Saved);
        const std::string theirs = ReadAll(f.list);
        w->SelectBoxRow(2);
        w->cmdVmbModify_Click();
        Type(w->txtNewVmb[9], "Mine");
        w->txtNewVmb_LostFocus(9);
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(answer)});
        w->close();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].buttons & 7, hvcommon::vbYesNo);
        if (answer == hvcommon::vbNo)
            EXPECT_EQ(ReadAll(f.list), theirs);
        else
            EXPECT_NE(ReadAll(f.list).find("<Name>Mine</Name>"), std::string::npos);
    }
}

TEST(VmManagerSettings, WithoutSettingsThePagesShowTheDefaults) {
    Folder f(nullptr, false);
    StandIns s;
    {
        hvcommon::CRegistry reg;
        std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        reg.WriteValue("VmLeft", "45000");
        reg.WriteValue("VmTop", "abc");
        reg.CloseKey();
    }
    auto w = Open(s);
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->Text1[0].text().toStdString(), "3");
    EXPECT_EQ(w->Text1[1].text().toStdString(), "300");
    EXPECT_EQ(w->Text1[2].text().toStdString(), "60");
    EXPECT_EQ(w->txtEmailSubject.text().toStdString(), "Halvern Voicemail");
    EXPECT_EQ(w->txtFromEmailName.text().toStdString(), "Halvern Voicemail");
    for (QComboBox* c : {&w->cmbVmForwardMethod_1, &w->cmbVmForwardMethod_2}) EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_TRUE(w->txtSmtpMailHost_1.isEnabled());
    EXPECT_TRUE(w->txtSmtpLoginPassword_2.isEnabled());
    EXPECT_TRUE(w->txtSmtpMailHostPort_1.text().isEmpty());
    EXPECT_EQ(w->txtEmailSendRetries.text().toStdString(), "0");
    EXPECT_EQ(w->txtEmailRetriesDelay.text().toStdString(), "0");
    EXPECT_EQ(w->gridVmbList.rowCount(), 0);
    EXPECT_EQ(w->lblMsgCount[2].text().toStdString(), "0");
    EXPECT_FALSE(w->cmdDeleteVmb.isEnabled());
    EXPECT_FALSE(w->cmdRecMsg.isEnabled());
    w->move(40, 60);
    w->close();
    // No box list is made when there were no boxes to write.
    EXPECT_FALSE(Exists(f.list));
    hvcommon::CRegistry reg;
    std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
    bool create = false;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
    EXPECT_EQ(reg.ReadValue("VmLeft"), "600");
    EXPECT_EQ(reg.ReadValue("VmTop"), "900");
}

TEST(VmManagerSettings, TheLimitsAreBoundedWrittenAtOnceAndGivenToEveryBox) {
    Folder f;
    StandIns s;
    auto w = Open(s);
    struct Case {
        int index;
        const char* typed;
        const char* shown;
        const char* key;
    };
    const Case cases[] = {
        {0, "0", "1", "RecLengthMin"},      {0, "", "1", "RecLengthMin"},          {0, "75", "60", "RecLengthMin"},
        {0, " 12 ", "12", "RecLengthMin"},  {1, "20000", "18000", "RecLengthMax"}, {1, "1", "2", "RecLengthMax"},
        {1, "-5", "18000", "RecLengthMax"}, {1, "abc", "18000", "RecLengthMax"},   {1, "90", "90", "RecLengthMax"},
        {2, "5", "10", "VmbMaxSize"},       {2, "99999", "30000", "VmbMaxSize"},   {2, "45", "45", "VmbMaxSize"},
    };
    for (const Case& c : cases) {
        Type(w->Text1[c.index], c.typed);
        w->Text1_LostFocus(c.index);
        EXPECT_EQ(w->Text1[c.index].text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(f.Ini("Voicemail", c.key), c.shown) << c.typed;
    }
    for (int i = 1; i <= w->boxes.UBound(); ++i) {
        EXPECT_EQ(w->boxes.VmbLoadArray[i].MsgLenMin, 12);
        EXPECT_EQ(w->boxes.VmbLoadArray[i].MsgLenMax, 90);
        EXPECT_EQ(w->boxes.VmbLoadArray[i].VmbMaxSize, 45);
    }
    EXPECT_TRUE(w->boxListChanged);
}

TEST(VmManagerSettings, TheEmailPageIsWrittenWhenLeftAndTheRestAtExit) {
    Folder f;
    f.SetIni("Voicemail", "ForwardVmEmailMechanism_1", "mapi");
    f.SetIni("Voicemail", "ForwardVmEmailServer_1", "mail.example.invalid");
    f.SetIni("Voicemail", "ForwardVmEmailSmtpPort_2", "2525");
    f.SetIni("Voicemail", "ForwardVmEmailSmtpLoginPassword_1", "s3cret");
    f.home.WriteFile("system\\vm\\EmailForwardTemplate_body.txt", "Hello\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
                     hvtesting::LineEnds::AsGiven);
    StandIns s;
    auto w = Open(s);
    EXPECT_EQ(w->cmbVmForwardMethod_1.currentIndex(), 0);
    EXPECT_FALSE(w->txtSmtpMailHost_1.isEnabled());
    EXPECT_FALSE(w->lblSmtpDesc[2].isEnabled());
    EXPECT_TRUE(w->txtSmtpMailHost_2.isEnabled());
    EXPECT_EQ(w->txtSmtpMailHostPort_2.text().toStdString(), "2525");
    EXPECT_EQ(w->txtSmtpLoginPassword_1.echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->txtFtpPassword.echoMode(), QLineEdit::Password);
    // Nine line breaks lose two runs of four.
    EXPECT_EQ(w->txtEmailBody.toPlainText().toStdString(), "Hello\n");

    w->SSTab1.setCurrentIndex(3);
    Type(w->txtEmailSubject, "New message");
    w->txtEmailBody.setPlainText("  Dear user,\nyou have mail.  ");
    w->cmbVmForwardMethod_2.setCurrentIndex(0);
    EXPECT_FALSE(w->txtSmtpLoginName_2.isEnabled());
    Type(w->txtSmtpMailHostPort_1, "");
    Type(w->txtEmailSendRetries, "x3");
    Type(w->txtFtpServer, "  ftp.example.invalid  ");
    Type(w->txtLineSelection, " ,1,2, ");
    w->SSTab1.setCurrentIndex(4); // leaving the Email page writes it
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailSubject"), "New message");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailMechanism_1"), "MAPI");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailServer_1"), "mail.example.invalid");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailSmtpLoginPassword_1"), "s3cret");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailMechanism_2"), "MAPI");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailSmtpPort_1"), "");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailSmtpPort_2"), "2525");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmEmailSendRetries"), "x3");
    EXPECT_EQ(ReadAll(f.home.Path("system\\vm\\EmailForwardTemplate_body.txt")), "Dear user,\r\nyou have mail.\r\n");
    // Leaving the Ftp page writes nothing until the end.
    w->SSTab1.setCurrentIndex(6);
    EXPECT_EQ(f.Ini("Voicemail", "FtpServer"), "(absent)");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmLineSelection"), "(absent)");
    w->close();
    EXPECT_EQ(f.Ini("Voicemail", "FtpServer"), "ftp.example.invalid");
    EXPECT_EQ(f.Ini("Voicemail", "ForwardVmLineSelection"), ",1,2,");
    EXPECT_EQ(f.Ini("Voicemail", "RunCommandAfterRec"), "");
}

TEST(VmManagerMessages, ABoxsMessagesAreListedWithTimesLengthsAndCallers) {
    Folder f;
    f.Message("101_0305140312_1_3_123_x.wav", 1433250);
    f.Message("101_0305140313_0_3_123.wav", 5500);
    f.Message("101_0305140314_0_4_555_y.wav", 16537);
    f.Message("101_0305140315_1_4_777_z.wav", 16538);
    f.Message("1010_0305140315_1_4_777_z.wav", 16538); // another box
    f.Message("101_short.wav", 100); // not of the form
    const std::string first = f.home.Path("data\\VmSave\\101_0305140312_1_3_123_x.wav");
    {
        const QDateTime when(QDate(2026, 3, 5), QTime(14, 3, 12));
        struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, first.c_str(), times, 0), 0);
    }
    StandIns s;
    s.freeBytes = 66150000;
    auto w = Open(s);
    ASSERT_EQ(w->sSelectedVmbId, "101");
    ASSERT_EQ(w->gridMsgList.rowCount(), 4);
    struct Row {
        const char* length;
        const char* from;
        int status;
    };
    const Row rows[] = {{"2:10", "123", 0}, {"0:00", "123", 1}, {"0:01", "555", 1}, {"0:02", "777", 0}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(w->MsgCell(r + 1, 2), rows[r].length) << r;
        EXPECT_EQ(w->MsgCell(r + 1, 3), rows[r].from) << r;
        EXPECT_EQ(w->gridMsgList.item(r, 0)->data(Qt::UserRole).toInt(), rows[r].status) << r;
    }
    EXPECT_EQ(w->MsgCell(1, 1), "Mar 05, 14:03:12");
    EXPECT_EQ(w->MsgCell(1, 4), "101_0305140312_1_3_123_x.wav");
    EXPECT_EQ(w->lblMsgCount[0].text().toStdString(), "2");
    EXPECT_EQ(w->lblMsgCount[1].text().toStdString(), "2");
    EXPECT_TRUE(w->cmdPlayMsg.isEnabled());
    // Every box's messages count in the statistics: 6 files, 3 new.
    EXPECT_EQ(w->txtStats[0].text().toStdString(), "3");
    EXPECT_EQ(w->txtStats[1].text().toStdString(), "3");
    // 130 + 0 + 1 + 2 + 2 + 0 seconds = 2 minutes; 100 minutes free.
    EXPECT_EQ(w->txtStats[2].text().toStdString(), ".0");
    EXPECT_EQ(w->txtStats[3].text().toStdString(), "1.6");
    const vmmgr::MessageStats stats = w->GetMessageStats();
    EXPECT_EQ(stats.totalMinutes, 2);
    EXPECT_DOUBLE_EQ(stats.availableMinutes, 100.0);

    // Play the first message, then stop.
    w->SelectMessageRows(1, 1);
    w->cmdPlayMsg_Click();
    w->cmdStopPlay_Click(1);
    ASSERT_EQ(s.played.size(), 2u);
    EXPECT_EQ(s.played[0], first);
    EXPECT_EQ(s.played[1], f.home.Path("system\\pcm8kHz16m.wav"));

    // A box without messages shows one "No Messages" row.
    w->SelectBoxRow(1);
    ASSERT_EQ(w->gridMsgList.rowCount(), 1);
    EXPECT_EQ(w->MsgCell(1, 0), "No Messages");
    EXPECT_FALSE(w->cmdPlayMsg.isEnabled());
    EXPECT_FALSE(w->cmdDeleteMsg.isEnabled());
    EXPECT_TRUE(w->cmdRecMsg.isEnabled());
    EXPECT_TRUE(w->lblMsgCount[0].text().isEmpty());
}

TEST(VmManagerMessages, DeletingMessagesRemovesTheirFilesAndTheLastLeavesNoMessages) {
    Folder f;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) files.push_back(f.Message("101_030514031" + std::to_string(i) + "_1_3_9.wav", 11025));
    const std::string vox =
        f.home.WriteFile("data\\VmSave\\101_0305140311_1_3_9.vox", "v", hvtesting::LineEnds::AsGiven);
    StandIns s;
    hvtesting::ScriptedDialogs dialogs;
    auto w = Open(s);
    ASSERT_EQ(w->gridMsgList.rowCount(), 4);
    w->SelectMessageRows(2, 4);
    w->cmdDeleteMsg_Click();
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_TRUE(Exists(files[0]));
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Exists(files[i])) << i;
    EXPECT_FALSE(Exists(vox));
    ASSERT_EQ(w->gridMsgList.rowCount(), 1);
    EXPECT_EQ(w->MsgCell(1, 4), "101_0305140310_1_3_9.wav");
    w->SelectMessageRows(1, 1);
    w->cmdDeleteMsg_Click();
    EXPECT_FALSE(Exists(files[0]));
    EXPECT_EQ(w->MsgCell(1, 0), "No Messages");
    for (QPushButton* b : {&w->cmdRecMsg, &w->cmdPlayMsg, &w->cmdStopPlay[1], &w->cmdDeleteMsg})
        EXPECT_FALSE(b->isEnabled());
    // Playing a message that went away tells so.
    hvtesting::ScriptedDialogs more({DialogAnswer::Button(hvcommon::vbOK)});
    w->cmdPlayMsg_Click();
    ASSERT_EQ(more.Asked().size(), 1u);
    EXPECT_EQ(more.Asked()[0].prompt, "Message could not be found ");
}

TEST(VmManagerGreetings, AGreetingIsRecordedThroughTheRecorderAndPlayed) {
    Folder f;
    StandIns s;
    auto w = Open(s);
    w->SelectBoxRow(1);
    ASSERT_EQ(w->sSelectedVmbId, "10");
    EXPECT_FALSE(w->cmdPlayIntro.isEnabled());
    EXPECT_TRUE(w->cmdRecIntro.isEnabled());
    const std::string greeting = f.home.Path("data\\VmWelc\\10.wav");
    const std::string seed8k = ReadAll(f.home.Path("system\\pcm8kHz16m.wav"));
    ASSERT_FALSE(seed8k.empty());

    w->cmdRecIntro_Click();
    ASSERT_EQ(s.edited.size(), 1u);
    EXPECT_EQ(s.edited[0], (std::vector<std::string>{"SNDREC32.EXE", greeting}));
    // The seed, then what the recorder added.
    EXPECT_EQ(ReadAll(greeting), seed8k + std::string(11025, '\x80'));
    // Recording again edits the recording made: the seed is not put back.
    w->cmdRecIntro_Click();
    EXPECT_EQ(ReadAll(greeting).size(), seed8k.size() + 2 * 11025);

    w->SelectBoxRow(2);
    w->SelectBoxRow(1);
    EXPECT_TRUE(w->cmdPlayIntro.isEnabled());
    w->cmdPlayIntro_Click();
    ASSERT_EQ(s.played.size(), 1u);
    EXPECT_EQ(s.played[0], greeting);

    // The name recording; the play buttons follow at once.
    EXPECT_FALSE(w->cmdPlayName.isEnabled());
    w->cmdRecName_Click();
    EXPECT_TRUE(w->cmdPlayName.isEnabled());
    EXPECT_TRUE(Exists(f.home.Path("data\\VmWelc\\10_name.wav")));
}

TEST(VmManagerGreetings, TheSeedFollowsTheBoardAndAMissingEditorIsReported) {
    Folder f;
    f.SetIni("TapiDevice1", "Name", "dxxxB1C1");
    f.SetIni("PlayRecordConfig", "RecEditor", "\"/opt/sound tools/rec\" --mono");
    StandIns s;
    s.editorStarts = false;
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 7, 14, 3, 9));
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
    auto w = Open(s);
    w->SelectBoxRow(1);
    w->cmdRecMsg_Click();
    const std::string message = f.home.Path("data\\VmSave\\10_0307140309_1_1000_999_.wav");
    ASSERT_EQ(s.edited.size(), 1u);
    EXPECT_EQ(s.edited[0], (std::vector<std::string>{"/opt/sound tools/rec", "--mono", message}));
    EXPECT_EQ(ReadAll(message), ReadAll(f.home.Path("system\\pcm11kHz8m.wav")));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt,
              "Could not find \"/opt/sound tools/rec\" --mono\r\nPlease edit HV.INI section: "
              "[PlayRecordConfig] entry: RecEditor");
}

namespace {

// Without a sound player every play says what is missing and which HV.INI
// entry names the player; stopping, which only plays a silence, says
// nothing. The player named in HV.INI is the one each play is given.
TEST(VmManagerGreetings, APlayWithoutAPlayerSaysWhatIsMissingAndWhichEntryNamesIt) {
    Folder f;
    f.SetIni("PlayRecordConfig", "Player", "/opt/bin/wavplay --quiet");
    const std::string message = f.Message("10_0305140312_1_3_123_.wav", 11025);
    const std::string greeting =
        f.home.WriteFile("data\\VmWelc\\10.wav", std::string(100, 'x'), hvtesting::LineEnds::AsGiven);
    const std::string name =
        f.home.WriteFile("data\\VmWelc\\10_name.wav", std::string(100, 'x'), hvtesting::LineEnds::AsGiven);
    StandIns s;
    s.playerMissing = "No sound player was found (paplay, aplay or play).";
    auto w = Open(s);
    w->SelectBoxRow(1);
    ASSERT_EQ(w->sSelectedVmbId, "10");
    w->SelectMessageRows(1, 1);
    struct Case {
        const char* button;
        std::function<void()> click;
        std::string file;
    };
    const Case cases[] = {{"Play", [&] { w->cmdPlayMsg_Click(); }, message},
                          {"Play greeting", [&] { w->cmdPlayIntro_Click(); }, greeting},
                          {"Play name", [&] { w->cmdPlayName_Click(); }, name}};
    for (const Case& c : cases) {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        c.click();
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.button;
        EXPECT_EQ(dialogs.Asked()[0].prompt,
                  "Could not play " + c.file +
                      "\r\nNo sound player was found (paplay, aplay or play)."
                      "\r\nPlease edit HV.INI section: [PlayRecordConfig] entry: Player")
            << c.button;
        EXPECT_EQ(dialogs.Asked()[0].title, "Halvern Voicemail Manager") << c.button;
    }
    hvtesting::ScriptedDialogs none;
    for (int i = 0; i < 3; ++i) w->cmdStopPlay_Click(i);
    EXPECT_TRUE(none.Asked().empty());
    ASSERT_EQ(s.players.size(), 6u);
    for (const std::string& player : s.players) EXPECT_EQ(player, "/opt/bin/wavplay --quiet");
    EXPECT_TRUE(s.played.empty());
}

// The recording editor's entry missing from HV.INI: the built-in name is a
// program of another system, and the message says that the entry names none.
TEST(VmManagerGreetings, RecordingWithoutAnEditorEntrySaysNoneIsNamed) {
    Folder f;
    StandIns s;
    s.editorStarts = false;
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
    auto w = Open(s);
    w->SelectBoxRow(1);
    w->cmdRecIntro_Click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt,
              "Could not find SNDREC32.EXE \r\nPlease edit HV.INI section: [PlayRecordConfig] entry: RecEditor"
              "\r\nNo recording editor is named there yet: name a sound recording program installed here.");
}

// Modify with an empty box list says that there is nothing to modify and
// leaves the page where it is.
TEST(VmManagerBoxes, ModifyWithoutABoxSaysSo) {
    Folder f("<?xml version=\"1.0\"?>\r\n<VmSystem>\r\n<VoicemailBoxes>\r\n</VoicemailBoxes>\r\n"
             "<DistributionLists>\r\n</DistributionLists>\r\n</VmSystem>\r\n");
    StandIns s;
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
    auto w = Open(s);
    EXPECT_EQ(w->gridVmbList.rowCount(), 0);
    const int page = w->SSTab1.currentIndex();
    w->cmdVmbModify_Click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt,
              "Select a mailbox in the list to modify it.\r\nA new mailbox is added on the \"Change \" page.");
    EXPECT_EQ(dialogs.Asked()[0].title, "Halvern Voicemail Manager");
    EXPECT_EQ(w->SSTab1.currentIndex(), page);
    EXPECT_EQ(w->iCurVmbIdx, 0);
}

// The platform's player: without a player on PATH it says which players it
// looked for; a player named that does not exist is named back; one found
// on PATH is started with the file.
TEST(VmManagerPlatform, ThePlayerIsTheOneNamedOrTheFirstFoundOnPath) {
    hvtesting::TempProgramFolder home;
    const std::string bin = home.Root() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    vmmgr::VmServices platform = vmmgr::VmServices::Platform();
    const std::string wav = home.WriteFile("a.wav", "RIFF", hvtesting::LineEnds::AsGiven);
    std::string error;
    EXPECT_FALSE(platform.playSound("", wav, &error));
    EXPECT_EQ(error, "No sound player was found (paplay, aplay or play).");
    error.clear();
    EXPECT_FALSE(platform.playSound("\"/nowhere/wav player\" -x", wav, &error));
    EXPECT_EQ(error.rfind("The sound player /nowhere/wav player could not be started: ", 0), 0u) << error;

    // A "play" on PATH that writes down its arguments.
    const std::string out = home.Root() + "/args.txt";
    {
        std::ofstream script(bin + "/play");
        script << "#!/bin/sh\necho \"$@\" > '" << out << "'\n";
    }
    ::chmod((bin + "/play").c_str(), 0755);
    error.clear();
    EXPECT_TRUE(platform.playSound("", wav, &error)) << error;
    for (int i = 0; i < 200 && ReadAll(out).empty(); ++i) ::usleep(10000);
    EXPECT_EQ(ReadAll(out), "-q " + wav + "\n");
    // The starter folder's entry, "play -q", names the same player on PATH.
    std::filesystem::remove(out);
    EXPECT_TRUE(platform.playSound("play -q --no-show-progress", wav, &error)) << error;
    for (int i = 0; i < 200 && ReadAll(out).empty(); ++i) ::usleep(10000);
    EXPECT_EQ(ReadAll(out), "-q --no-show-progress " + wav + "\n");
    ::setenv("PATH", oldPath.c_str(), 1);
}

// As a new user meets the window: each Alt+letter names one control on every
// page, and F1 and Help show the manual's section in the manager's own help
// window where the desktop has no opener for it.
TEST(VmManagerAsANewUser, MnemonicsAreUniqueAndF1AndHelpShowTheSection) {
    Folder f;
    StandIns s;
    vmmgr::VmServices services = s.Services();
    services.openHelp = vmmgr::VmServices::Platform().openHelp;
    auto w = std::make_unique<frmVmailCfg>(services);
    w->Form_Load();
    w->show();
    EXPECT_EQ(hvtesting::MnemonicClashes(*w), std::vector<std::string>{});

    hvtesting::CloseHelpWindow();
    hvcommon::SetHelpOpener([](const std::string&) { return false; });
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(&w->gridVmbList, Qt::Key_F1);
    const std::string section = hvcommon::HelpUrl(hvcommon::HelpBook::VoicemailManager, 1504);
    EXPECT_EQ(hvtesting::HelpWindowShows(), section);
    hvtesting::CloseHelpWindow();
    w->cmdVmCfgHelp.click();
    hvcommon::SetHelpOpener(nullptr);
    EXPECT_EQ(hvtesting::HelpWindowShows(), section);
    hvtesting::CloseHelpWindow();
}

} // namespace
