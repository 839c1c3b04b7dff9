// The designer's script-level dialogs and file selection.
#include <designer/Dialogs.h>

#include <designer/frmMain.h>

#include <hvcommon/HelpWindow.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/ModuleTypes.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DesignerText.h"

namespace designer {

namespace {

QLabel* Buddy(const char* text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    label->setWordWrap(true);
    return label;
}

// The dialog's body over its row of OK, Cancel, Apply and Help; the Help
// button opens the help topic.
struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* apply;
};
DialogButtons LayOutWithButtons(QDialog* dialog, QWidget* body, frmMain* main, int helpTopic) {
    DialogButtons b{new QPushButton("OK", dialog), new QPushButton("Cancel", dialog), new QPushButton("Apply", dialog)};
    auto* help = new QPushButton("&Help", dialog);
    auto* row = new QHBoxLayout;
    for (QPushButton* button : {b.ok, b.cancel, b.apply, help}) row->addWidget(button);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(body);
    layout->addLayout(row);
    const auto showHelp = [main, helpTopic] {
        if (main->showHelp) main->showHelp(helpTopic);
    };
    QObject::connect(help, &QPushButton::clicked, dialog, showHelp);
    hvcommon::AddHelpKey(*dialog, showHelp);
    return b;
}
} // namespace

// --- frmDocProp --------------------------------------------------------------------

frmDocProp::frmDocProp(frmMain* main) : QDialog(main), main_(main) {
    setWindowTitle("Script Properties");
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget;
    tabs->addTab(page, "General");
    cmbStartModule = new QComboBox(page);
    cmbStartModule->setEditable(true);
    cmbStartModule->setInsertPolicy(QComboBox::NoInsert);
    txtScriptAfterCall = new QLineEdit(page);
    auto* cmdScriptSelect = new QPushButton("&Select", page);
    chkRunBeforeAnswer = new QCheckBox("Start the script without answering the call. The decision to answer the "
                                       "call can be made inside the script.",
                                       page);
    auto* grid = new QVBoxLayout(page);
    grid->addWidget(Buddy("Scripts start module:", cmbStartModule, page));
    grid->addWidget(cmbStartModule);
    grid->addWidget(Buddy("Script to &run when call is finished:", txtScriptAfterCall, page));
    auto* row = new QHBoxLayout;
    row->addWidget(txtScriptAfterCall);
    row->addWidget(cmdScriptSelect);
    grid->addLayout(row);
    grid->addWidget(chkRunBeforeAnswer);
    const DialogButtons buttons = LayOutWithButtons(this, tabs, main_, 1509);
    cmdApply = buttons.apply;
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdScriptSelect, &QPushButton::clicked, this, [this] { cmdScriptSelect_Click(); });
    Form_Load();
}

void frmDocProp::Form_Load() {
    frmDocument* doc = main_->CurrentDoc();
    if (!doc || doc->iAssociatedHvs <= 0) return;
    hvsIdx_ = doc->iAssociatedHvs;
    const auto& store = main_->store;
    const hvcommon::HvsRecord& s = store.Hvs(hvsIdx_);
    QStringList titles;
    int guard = 0;
    for (std::int16_t m = s.iFirstHvm; m > 0 && guard < 30000; ++guard) {
        titles << Q(store.Hvm(m).Title);
        if (store.Hvm(m).iNextHvm == m) break;
        m = store.Hvm(m).iNextHvm;
    }
    titles.sort(Qt::CaseInsensitive);
    cmbStartModule->addItems(titles);
    cmbStartModule->setCurrentIndex(-1);
    cmbStartModule->setEditText("");
    int match = -1;
    for (int i = 0; i < titles.size(); ++i)
        if (S(titles[i]) == s.StartModule) match = i;
    if (match >= 0) {
        cmbStartModule->setCurrentIndex(match);
    } else {
        // A start module that names no title is kept as it stands, so that OK
        // does not change it unasked.
        cmbStartModule->setEditText(Q(s.StartModule));
    }
    txtScriptAfterCall->setText(Q(s.RunAtHangup));
    chkRunBeforeAnswer->setChecked(s.StartWithoutAnswer != 0);
}

void frmDocProp::cmdApply_Click() {
    if (hvsIdx_ <= 0) return;
    hvcommon::HvsRecord& s = main_->store.Hvs(hvsIdx_);
    s.StartModule = S(cmbStartModule->currentText());
    s.RunAtHangup = std::string(hvcommon::hvstext::TrimBlanks(S(txtScriptAfterCall->text())));
    s.StartWithoutAnswer = chkRunBeforeAnswer->isChecked() ? 1 : 0;
    s.iModified = -1;
}

void frmDocProp::cmdOK_Click() {
    cmdApply_Click();
    accept();
}

void frmDocProp::cmdCancel_Click() { reject(); }

void frmDocProp::cmdScriptSelect_Click() {
    const std::string chosen = SelectFile_Script(main_->AppTitle, S(txtScriptAfterCall->text()));
    // A cancelled dialog keeps what the box held.
    if (!chosen.empty()) txtScriptAfterCall->setText(Q(chosen));
}

// --- frmFindModule --------------------------------------------------------------------

frmFindModule::frmFindModule(frmMain* main) : QDialog(main), main_(main) {
    setWindowTitle("Find Module");
    listAllModulesInScript = new QListWidget(this);
    listAllModulesInScript->setSortingEnabled(true);
    auto* cmdGoTo = new QPushButton("&Go To Module", this);
    cmdGoTo->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Buddy("&Module Title :", listAllModulesInScript, this));
    layout->addWidget(listAllModulesInScript);
    layout->addWidget(cmdGoTo);
    connect(cmdGoTo, &QPushButton::clicked, this, [this] { cmdGoTo_Click(); });
    connect(listAllModulesInScript, &QListWidget::itemDoubleClicked, this, [this] { cmdGoTo_Click(); });
    Form_Load();
}

void frmFindModule::Form_Load() {
    listAllModulesInScript->clear();
    docIdx_ = main_->CurrentDocIdx;
    frmDocument* doc = main_->Doc(docIdx_);
    if (!doc) return;
    hvsIdx_ = doc->iAssociatedHvs;
    const auto& store = main_->store;
    int count = 0;
    for (std::int16_t m = store.Hvs(hvsIdx_).iFirstHvm; m > 0 && count < 1000; ++count) {
        listAllModulesInScript->addItem(Q(store.Hvm(m).Title));
        if (store.Hvm(m).iNextHvm == m) break;
        m = store.Hvm(m).iNextHvm;
    }
    if (listAllModulesInScript->count() > 0) listAllModulesInScript->setCurrentRow(0);
}

void frmFindModule::cmdGoTo_Click() {
    frmDocument* doc = main_->Doc(docIdx_);
    QListWidgetItem* item = listAllModulesInScript->currentItem();
    if (doc && item && doc->iAssociatedHvs == hvsIdx_) {
        const std::string wanted = S(item->text());
        const auto& store = main_->store;
        int count = 0;
        for (std::int16_t m = store.Hvs(hvsIdx_).iFirstHvm; m > 0 && count < 1000; ++count) {
            if (store.Hvm(m).Title == wanted) {
                // The module's corner comes to the top-left of the window;
                // the scroll bars follow.
                doc->scroll->horizontalScrollBar()->setValue(store.Hvm(m).lPosX);
                doc->scroll->verticalScrollBar()->setValue(store.Hvm(m).lPosY);
                break;
            }
            if (store.Hvm(m).iNextHvm == m) break;
            m = store.Hvm(m).iNextHvm;
        }
    }
    accept();
}

// --- frmPbxConfig -----------------------------------------------------------------------

namespace {

struct PbxKey {
    int index;
    const char* key;
    const char* label;
};
const PbxKey kPbxKeys[] = {
    {0, "Transfer_Prefix", "Place call on hold before doing a blind or announced transfer"},
    {1, "Transfer_AnnounceAccept", "Complete announced call transfer"},
    {2, "Transfer_AnnounceDecline",
     "Retrieve call from announced call transfer if destination telephone number is busy or call is rejected"},
    {3, "Conference_Prefix", "Place call on hold before doing a blind or announced conference"},
    {4, "Conference_BlindSuffix", "Complete blind (immediate) conference call"},
    {5, "Conference_AnnounceAccept", "Complete announced conference call"},
    {6, "Conference_AnnounceDecline",
     "Retrieve call from announced conference call if the destination telephone number is busy or call is "
     "rejected"},
    {21, "DialMsgLampOnPrefix", "When turning lamp ON : "},
    {22, "DialMsgLampOnSuffix", "+ Extension +"},
    {23, "DialMsgLampOffPrefix", "When turning lamp OFF :"},
    {24, "DialMsgLampOffSuffix", "+ Extension +"},
    {25, "DialMsgLampLineOutSelect", "Which lines to use to make calls to turn lamp ON/OFF :"},
    {11, "CmdMsgLampOn", "When turning lamp ON :"},
    {12, "CmdMsgLampOff", "When turning lamp OFF :"},
};
const char* kLampOnWords[] = {"ALLNEW", "FIRSTNEW", "DISABLE"};
const char* kLampOffWords[] = {"NONEWMSGS", "ONLOGIN", "ONLOGOUT", "DISABLE"};
const char* kNoteText = "Note: Halvern has detected that the above settings are NOT used by Halvern to perform call "
                        "transfers. Current setting is: ";

} // namespace

frmPbxConfig::frmPbxConfig(frmMain* main) : QDialog(main), main_(main) {
    setWindowTitle("PBX Strings");
    tbsOptions = new QTabWidget(this);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    for (const PbxKey& k : kPbxKeys) {
        txtPbxString[static_cast<std::size_t>(k.index)] = new QLineEdit;
        txtPbxString[static_cast<std::size_t>(k.index)]->setFont(courier);
        txtPbxString[static_cast<std::size_t>(k.index)]->setAccessibleName(k.key);
    }
    auto group = [&](const char* title, std::initializer_list<int> indexes) {
        auto* box = new QGroupBox(title);
        auto* form = new QFormLayout(box);
        for (int i : indexes)
            for (const PbxKey& k : kPbxKeys)
                if (k.index == i) {
                    QLineEdit* e = txtPbxString[static_cast<std::size_t>(i)];
                    form->addRow(Buddy(k.label, e, box), e);
                }
        return box;
    };
    auto* xfer = new QWidget;
    auto* xferLayout = new QVBoxLayout(xfer);
    xferLayout->addWidget(group("Call Transfer", {0, 1, 2}));
    xferLayout->addWidget(group("Call Conference", {3, 4, 5, 6}));
    lblSettNotUsed = new QLabel(kNoteText, xfer);
    lblSettNotUsed->setWordWrap(true);
    lblSettNotUsed->hide();
    cmdSetGenerate = new QPushButton("Press here to restore Halvern's use of above settings", xfer);
    cmdSetGenerate->hide();
    cmdSetGenerate->setEnabled(false);
    xferLayout->addWidget(lblSettNotUsed);
    xferLayout->addWidget(cmdSetGenerate);
    tbsOptions->addTab(xfer, "Call Transfer and Conference");
    tbsOptions->widget(0)->setObjectName("XferConf");

    auto* hangup = new QWidget;
    auto* hangupLayout = new QVBoxLayout(hangup);
    auto* heading = new QLabel("Detection of when the call has ended can be achieved by:", hangup);
    hangupLayout->addWidget(heading);
    for (const char* t :
         {"Loop Current Drop: Dialogic cards can detect loop current drop. Voice modems cannot detect loop current "
          "drop. Your PBX or phone company's Switch must be configured to drop loop current at end of call.",
          "Busy / Disconnect Tone: Dialogic cards can be configured what busy / disconnect tones to listen for. Voice "
          "modems have the tone patterns pre-programmed, and they cannot be adjusted. The result is most modems "
          "cannot detect the busy / disconnect tones reliably, while Dialogic cards can detect them well once they "
          "have been configured.",
          "DTMF Disconnect Tone: Some PBXs can play a DTMF tone when the call is finished. If your PBX uses this "
          "method then this is also a very reliable way of detecting end of call. Most often the DTMF tone used is "
          "\"D\" (this key is not present on most telephone keypads)."}) {
        auto* l = new QLabel(t, hangup);
        l->setWordWrap(true);
        hangupLayout->addWidget(l);
    }
    txtHangupOnDtmfKey = new QLineEdit(hangup);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(txtHangupOnDtmfKey);
    keyRow->addWidget(Buddy("<  PBXs 'Hangup' DTMF tone", txtHangupOnDtmfKey, hangup));
    hangupLayout->addLayout(keyRow);
    hangupLayout->addWidget(
        new QLabel("More information on how to configure Dialogic cards can be found in Halvern Help file.", hangup));
    tbsOptions->addTab(hangup, "Hangup Detection");

    auto* lamps = new QWidget;
    auto* lampLayout = new QVBoxLayout(lamps);
    auto* when = new QGroupBox("When To Turn Lamps ON / OFF");
    auto* whenForm = new QFormLayout(when);
    cmbLampOnSelection = new QComboBox;
    cmbLampOnSelection->addItems(
        {"Every time a new message arrives.", "When the first new message arrives.", "Do not turn lamp ON."});
    cmbLampOffSelection = new QComboBox;
    cmbLampOffSelection->addItems({"When there are no more new messages.",
                                   "When mailbox owner logs in by phone (remote access session).",
                                   "At end of the voicemail box remote access session.", "Do not turn lamp OFF."});
    whenForm->addRow(Buddy("Turn message lamp ON when :", cmbLampOnSelection, when), cmbLampOnSelection);
    whenForm->addRow(Buddy("Turn message lamp OFF when :", cmbLampOffSelection, when), cmbLampOffSelection);
    lampLayout->addWidget(when);
    lampLayout->addWidget(group("Dial Strings", {21, 22, 23, 24, 25}));
    lampLayout->addWidget(group("Commands", {11, 12}));
    tbsOptions->addTab(lamps, "Message Lamps");

    const DialogButtons buttons = LayOutWithButtons(this, tbsOptions, main_, 1508);
    cmdApply = buttons.apply;
    connect(buttons.ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdSetGenerate, &QPushButton::clicked, this, [this] { cmdSetGenerate_Click(); });
    Form_Load();
    for (QLineEdit* e : txtPbxString)
        if (e) connect(e, &QLineEdit::textChanged, this, [this] { cmdApply->setEnabled(true); });
    connect(txtHangupOnDtmfKey, &QLineEdit::textChanged, this, [this] { cmdApply->setEnabled(true); });
    connect(cmbLampOnSelection, &QComboBox::activated, this, [this] { cmdApply->setEnabled(true); });
    connect(cmbLampOffSelection, &QComboBox::activated, this, [this] { cmdApply->setEnabled(true); });
}

void frmPbxConfig::Form_Load() {
    auto& ini = main_->settings;
    const std::string modem = ini.GetIniString("PBX", "TransferControl_Modem");
    const std::string boards = ini.GetIniString("PBX", "TransferControl_TelBoards");
    if (!(modem == "Generate" && boards == "Generate")) {
        lblSettNotUsed->setText(Q(std::string(kNoteText) + modem + " / " + boards));
        cmdSetGenerate->setEnabled(true);
        cmdSetGenerate->show();
        lblSettNotUsed->show();
    }
    for (const PbxKey& k : kPbxKeys)
        txtPbxString[static_cast<std::size_t>(k.index)]->setText(Q(ini.GetIniString("PBX", k.key)));
    // The hang-up key as the file holds it now, so that OK never writes back
    // an older value.
    txtHangupOnDtmfKey->setText(Q(ini.GetIniString("PBX", "HangupOnDtmf")));
    const std::string on = ini.GetIniString("PBX", "MsgLampOnTrigger");
    int onPos = 0;
    for (int i = 0; i < 3; ++i)
        if (on == kLampOnWords[i]) onPos = i;
    cmbLampOnSelection->setCurrentIndex(onPos);
    const std::string off = ini.GetIniString("PBX", "MsgLampOffTrigger");
    int offPos = 0;
    for (int i = 0; i < 4; ++i)
        if (off == kLampOffWords[i]) offPos = i;
    cmbLampOffSelection->setCurrentIndex(offPos);
    tbsOptions->setCurrentIndex(0);
    cmdApply->setEnabled(false);
}

void frmPbxConfig::cmdApply_Click() {
    auto& ini = main_->settings;
    for (const PbxKey& k : kPbxKeys)
        ini.SetIniString("PBX", k.key, S(txtPbxString[static_cast<std::size_t>(k.index)]->text()));
    const int on = cmbLampOnSelection->currentIndex();
    ini.SetIniString("PBX", "MsgLampOnTrigger", on == 0 ? "ALLNEW" : on == 1 ? "FIRSTNEW" : "DISABLE");
    const int off = cmbLampOffSelection->currentIndex();
    ini.SetIniString("PBX", "MsgLampOffTrigger",
                     off == 0       ? "NONEWMSGS"
                         : off == 1 ? "ONLOGIN"
                         : off == 2 ? "ONLOGOUT"
                                    : "DISABLE");
    ini.SetIniString("PBX", "HangupOnDtmf", S(txtHangupOnDtmfKey->text()));
    cmdApply->setEnabled(false);
}

void frmPbxConfig::cmdOK_Click() {
    cmdApply_Click();
    accept();
}

void frmPbxConfig::cmdSetGenerate_Click() {
    auto& ini = main_->settings;
    ini.SetIniString("PBX", "TransferControl_Modem", "Generate");
    ini.SetIniString("PBX", "TransferControl_TelBoards", "Generate");
    lblSettNotUsed->setText(Q("HV.INI's PBX / TransferControl settings updated to \"Generate\". You will need to "
                              "restart " +
                              main_->AppTitle + " before the new settings will take effect."));
    cmdSetGenerate->hide();
    cmdSetGenerate->setEnabled(false);
}

// --- module dialogs -------------------------------------------------------------------------

std::string ModuleTypeDialog(const std::string& type) {
    const hvcommon::ModuleTypeInfo* t = hvcommon::FindModuleType(type);
    return t ? t->dialogForm : std::string();
}

// --- file selection ---------------------------------------------------------------------------

namespace {

std::array<std::string, 8>& LastFolders() {
    static std::array<std::string, 8> folders;
    return folders;
}

std::string FolderPart(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string InitialFolder(std::size_t slot, const std::string& current) {
    if (!LastFolders()[slot].empty()) return LastFolders()[slot];
    const std::string folder = current.empty() ? std::string() : FolderPart(current);
    if (!folder.empty()) return folder;
    return hvcommon::JoinPath(hvcommon::ProgramFolder(), "Scripts");
}

std::string OpenDialog(std::size_t slot, const char* title, const std::string& filter, const std::string& current) {
    hvcommon::FileDialogRequest r;
    r.save = false;
    r.title = title;
    r.filter = filter;
    r.initialFolder = InitialFolder(slot, current);
    const std::string chosen = hvcommon::FileDialog(r);
    if (chosen.empty()) return {};
    LastFolders()[slot] = FolderPart(chosen);
    return chosen;
}

std::string SaveDialog(const char* title, const std::string& filter, const std::string& current,
                       const std::string& prefix) {
    hvcommon::FileDialogRequest r;
    r.save = true;
    r.title = title;
    r.filter = filter;
    r.initialFolder = InitialFolder(0, current);
    std::string chosen = hvcommon::FileDialog(r);
    if (chosen.empty()) return {};
    LastFolders()[0] = FolderPart(chosen);
    if (!prefix.empty() && chosen.compare(0, prefix.size(), prefix) == 0) chosen = chosen.substr(prefix.size(), 1000);
    return chosen;
}

} // namespace

void ResetFileDialogFolders() { LastFolders() = {}; }

std::string SelectFile_Script(const std::string& appTitle, const std::string& current) {
    const hvcommon::FileDialogRequest form = hvcommon::ScriptOpenRequest(appTitle, "");
    return OpenDialog(7, form.title.c_str(), form.filter, current);
}

std::string SelectFile_SaveScript(const std::string& appTitle, const std::string& current) {
    return SaveDialog("Save Script File",
                      appTitle + " Script (*.hvs)|*.hvs|" + appTitle + " Protected Script (*.hvp)|*.hvp|", current, "");
}

std::string SelectFile_Sound(const std::string& current, const std::string& scriptFolder) {
    std::string chosen = OpenDialog(1, "Select sound file",
                                    "Wave Files (*.wav)|*.wav|Text To Speech (TTS) Text (*.txt)|*.txt|", current);
    if (!scriptFolder.empty() && chosen.compare(0, scriptFolder.size(), scriptFolder) == 0)
        chosen = chosen.substr(scriptFolder.size(), 1000);
    return chosen;
}

std::string SelectFile_SaveSound(const std::string& current, const std::string& scriptFolder) {
    return SaveDialog("Save Sound File", "Wave File (*.wav)|*.wav|", current, scriptFolder);
}

std::string SelectFile_Vbs(const std::string& current) {
    return OpenDialog(2, "Select VB Script file", "VB Script Files (*.vbs)|*.vbs|", current);
}
std::string SelectFile_Database(const std::string& current) {
    return OpenDialog(3, "Select database file",
                      "Access Database Files (*.mdb)|*.mdb|Excel Spreadsheet Files (*.xls)|*.xls|", current);
}
std::string SelectFile_Program(const std::string& current) {
    // A program here is any file: Linux programs carry no extension, so the
    // Programs entry lists every file, as All Files does.
    return OpenDialog(4, "Select Program", "Programs|*|All Files|*.*", current);
}
std::string SelectFile_Text(const std::string& current) {
    return OpenDialog(5, "Select Text File", "Text Files|*.txt|All Files|*.*", current);
}
std::string SelectFile_Any(const std::string& current) {
    return OpenDialog(6, "Select File", "All Files|*.*", current);
}

} // namespace designer
