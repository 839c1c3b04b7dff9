// The module property dialogs: the shared frame, the path editor and the
// dialog of each module type.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/ModuleTypes.h>
#include <hvcommon/modHvsStore.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "DesignerText.h"

namespace designer {

namespace {

using hvcommon::hvstext::IFind;
using hvcommon::hvstext::IStartsWith;

QLabel* RowLabel(const char* text, QWidget* field, QWidget* page) {
    auto* l = new QLabel(text, page);
    l->setBuddy(field);
    l->setWordWrap(true);
    return l;
}
std::string ReadTextFile(const std::string& systemPath, std::size_t limit) {
    std::ifstream in(hvcommon::ToFsPath(systemPath), std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

QFont Courier() {
    QFont courier("Courier New", 8);
    courier.setStyleHint(QFont::Monospace);
    return courier;
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// A script text as the box shows it: blanks at both ends and blank lines at
// its start removed.
std::string ScriptForBox(std::string text) {
    text = Trim(text);
    while (text.size() >= 2 && text.compare(0, 2, kCrLf) == 0) text = Trim(text.substr(2, 100000));
    return text;
}
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first "[…]" at or after `from`, brackets included; every further "["
// before the closing "]" extends the match to the next "]". `end` is the
// position of the closing bracket, npos when nothing was found.
std::string Bracketed(const std::string& text, std::size_t from, std::size_t& end) {
    end = std::string::npos;
    const std::size_t l = text.find('[', from);
    if (l == std::string::npos) return {};
    std::size_t r = text.find(']', l + 1);
    if (r == std::string::npos) return {};
    for (std::size_t scan = l + 1;;) {
        const std::size_t b = text.find('[', scan);
        if (b == std::string::npos || b > r) break;
        scan = b + 1;
        const std::size_t further = text.find(']', r + 1);
        if (further == std::string::npos) break;
        r = further;
    }
    end = r;
    return text.substr(l, r - l + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string WithCrLf(const QString& text) { return S(QString(text).replace("\r\n", "\n").replace("\n", "\r\n")); }

std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FilePartOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsSystemFile(const std::string& systemPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(hvcommon::ToFsPath(systemPath), ec);
}

const char* const kVoicemailDestinations[] = {"Voicemail Box", "Voicemail Box Menu", "Voicemail Retrieve",
                                              "Voicemail Auto Attendant"};
const char* const kPlayActions[] = {"PLAY ACTION - Pause",          "PLAY ACTION - Resume",
                                    "PLAY ACTION - Jump Forward",   "PLAY ACTION - Jump Back",
                                    "PLAY ACTION - Jump To Start",  "PLAY ACTION - Jump To End",
                                    "PLAY ACTION - Speed Increase", "PLAY ACTION - Speed Decrease",
                                    "PLAY ACTION - Volume Up",      "PLAY ACTION - Volume Down"};

// The preview player's process (0: none).
int& PreviewPid() {
    static int pid = 0;
    return pid;
}

} // namespace

// --- path text rules ---------------------------------------------------------------

std::string cmbTrig2Act(const std::string& trigger) {
    const std::string head = Lower(trigger).substr(0, 7);
    if (head.size() == 7 && head.compare(0, 6, "digit ") == 0) {
        const char k = head[6];
        if ((k >= '0' && k <= '9') || k == '#' || k == '*') return std::string(1, k);
    }
    for (const char* word : {"timeout", "success", "fail", "true", "false"})
        if (head == word) return word;
    if (head == "nonumbe") return "nonumbers";
    return trigger;
}

std::string SplitVariablePairs(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t ob = text.find('[', at);
        if (ob == std::string::npos) break;
        const std::size_t cb = text.find(']', ob + 1);
        if (cb == std::string::npos) break;
        const std::size_t oc = text.find('{', cb + 1);
        if (oc == std::string::npos) break;
        const std::size_t cc = text.find('}', oc + 1);
        if (cc == std::string::npos) break;
        out += kCrLf + text.substr(ob, cb - ob + 1) + text.substr(oc, cc - oc + 1);
        at = cc + 1;
    }
    return out;
}

std::string NormalisePathText(const std::string& typed) {
    struct Pending {
        std::string trig, verb, dest, ret, pairs;
    } p;
    std::vector<std::string> out;
    auto emitPath = [&] {
        if (p.trig.empty()) return;
        std::string line;
        if (p.verb == "return") {
            line = "on " + p.trig + " return";
            if (!p.ret.empty()) line += " " + p.ret;
        } else {
            if (p.dest.empty()) return;
            line = "on " + p.trig + " " + p.verb + " " + p.dest;
            if (!p.ret.empty()) line += " return " + p.ret;
        }
        if (!p.pairs.empty()) line += " rvset" + p.pairs;
        out.push_back(line);
    };
    // A continuation: "return [dest]", "rvset" pairs, or a pair line.
    auto examine = [&](const std::string& text) {
        std::string t = Trim(text);
        if (IStartsWith(t, "return")) {
            std::size_t end = 0;
            const std::string dest = Bracketed(t, 0, end);
            if (end != std::string::npos) {
                p.ret = dest;
                t = Trim(t.substr(end + 1));
            } else {
                t.clear();
            }
        }
        if (IStartsWith(t, "rvset")) {
            p.pairs = SplitVariablePairs(t.substr(5));
        } else if (const std::size_t b = t.find('['); b != std::string::npos && b < 2) {
            p.pairs += SplitVariablePairs(t);
        }
    };
    for (const std::string& line : SplitLines(typed)) {
        if (line.size() < 2 || std::tolower(static_cast<unsigned char>(line[0])) != 'o' ||
            std::tolower(static_cast<unsigned char>(line[1])) != 'n') {
            examine(line);
            continue;
        }
        emitPath();
        p = {};
        const std::size_t ob = line.find('{', 1);
        const std::size_t cb = ob == std::string::npos ? ob : line.find('}', ob + 1);
        if (cb == std::string::npos) continue; // no trigger: the path is dropped
        p.trig = line.substr(ob, cb - ob + 1);
        const std::size_t lb = line.find('[', cb + 1);
        const std::string between = line.substr(cb + 1, lb == std::string::npos ? std::string::npos : lb - cb - 1);
        p.verb = IFind(between, "gosub") != std::string::npos ? "gosub"
            : IFind(between, "return") != std::string::npos   ? "return"
                                                              : "goto";
        std::size_t end = 0;
        if (p.verb != "return") {
            p.dest = Bracketed(line, cb + 1, end);
            if (end != std::string::npos) examine(line.substr(end + 1));
            continue;
        }
        const std::size_t rv = IFind(line, "rvset");
        if (rv != std::string::npos && (lb == std::string::npos || lb > rv)) {
            p.pairs = SplitVariablePairs(line);
            continue;
        }
        p.ret = Bracketed(line, cb + 1, end);
        if (end != std::string::npos) examine(line.substr(end + 1));
    }
    emitPath();
    std::string text;
    for (const std::string& l : out) text += (text.empty() ? "" : kCrLf) + l;
    return text;
}

// --- the path editor ------------------------------------------------------------------

frmDbiPathsSet::frmDbiPathsSet(QWidget* parent) : QWidget(parent) {
    setObjectName("frmDbiPathsSet");
    txtPaths = new QPlainTextEdit(this);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    txtPaths->setFont(courier);
    txtPaths->setAccessibleName("Paths");
    cmbTrig = new QComboBox(this);
    cmbTrig->setEditable(true);
    cmbTrig->setInsertPolicy(QComboBox::NoInsert);
    cmbTrig->setToolTip("What triggers this path");
    cmbDest = new QComboBox(this);
    cmbDest->setEditable(true);
    cmbDest->setInsertPolicy(QComboBox::NoInsert);
    cmbDest->setToolTip("Destination module");
    txtTout = new QLineEdit(this);
    txtTout->setToolTip("Timeouit time in seconds");
    txtDestId = new QLineEdit("999999", this);
    txtDestId->setToolTip("The ID of the Voicemail Box");
    cmdAddPath = new QPushButton("+", this);
    cmdAddPath->setAccessibleName("Add path");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pathsLabel = new QLabel("&Paths :", this);
    pathsLabel->setBuddy(txtPaths);
    layout->addWidget(pathsLabel);
    layout->addWidget(txtPaths, 1);
    auto* row = new QHBoxLayout;
    auto label = [&](const char* text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        row->addWidget(l);
        row->addWidget(field, field == cmbDest ? 3 : field == cmbTrig ? 2 : 1);
    };
    label("&On :", cmbTrig);
    label("&Goto :", cmbDest);
    label("&Sec :", txtTout);
    label("&Box :", txtDestId);
    row->addWidget(cmdAddPath);
    layout->addLayout(row);
    connect(cmbDest, &QComboBox::activated, this, [this] { cmbDest_Click(); });
    connect(cmbTrig, &QComboBox::activated, this, [this] { cmbTrig_Click(); });
    connect(cmdAddPath, &QPushButton::clicked, this, [this] { cmdAddPath_Click(); });
    connect(txtTout, &QLineEdit::editingFinished, this, [this] { txtTout_LostFocus(); });
    connect(txtPaths, &QPlainTextEdit::textChanged, this, [this] {
        if (frmParentForm) frmParentForm->Changed();
    });
}

void frmDbiPathsSet::cmbDest_Click() { txtDestId->setEnabled(S(cmbDest->currentText()) == "Voicemail Box"); }

void frmDbiPathsSet::cmbTrig_Click() { txtTout->setEnabled(Lower(S(cmbTrig->currentText())) == "timeout"); }

std::string frmDbiPathsSet::ComposedPath(bool report) {
    const std::string title = frmParentForm ? frmParentForm->main->AppTitle : std::string();
    const std::string dest = S(cmbDest->currentText());
    const std::string box = Trim(S(txtDestId->text()));
    if (dest.empty()) {
        if (report) {
            hvcommon::MsgBox("Please select destination module", hvcommon::vbInformation, title);
            cmbDest->setFocus();
        }
        return {};
    }
    if (dest == "Voicemail Box" && box.empty()) {
        if (report) {
            hvcommon::MsgBox("Please specify Voicemail Box Number", hvcommon::vbInformation, title);
            txtDestId->setFocus();
        }
        return {};
    }
    const std::string trig = StripCrLf(S(cmbTrig->currentText()));
    std::string line;
    if (Lower(trig) == "timeout") {
        if (Trim(S(txtTout->text())).empty()) txtTout->setText("0");
        line = "on {timeout " + Trim(S(txtTout->text())) + "} ";
    } else {
        line = "on {" + cmbTrig2Act(trig) + "} ";
    }
    line += dest == "Voicemail Box" ? "goto [Voicemail Box " + box + "]" : "goto [" + StripCrLf(dest) + "]";
    return line;
}

void frmDbiPathsSet::cmdAddPath_Click() {
    const std::string line = ComposedPath(true);
    if (!line.empty()) SetPathText(PathText() + line + kCrLf);
}

void frmDbiPathsSet::txtTout_LostFocus() { txtTout->setText(Q(ClampNumericText(S(txtTout->text()), 0, 3600))); }

std::string frmDbiPathsSet::PathText() const { return WithCrLf(txtPaths->toPlainText()); }

void frmDbiPathsSet::SetPathText(const std::string& text) {
    // Shown with a line end after the last path, so that added lines start
    // on a line of their own.
    std::string shown = text;
    if (!shown.empty() && shown.back() != '\n') shown += kCrLf;
    txtPaths->setPlainText(Q(shown).replace("\r\n", "\n"));
}

// --- the frame ----------------------------------------------------------------------------

ModuleDialog::ModuleDialog(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx,
                           const char* formName, int helpContext, bool hasPaths)
    : QDialog(m), main(m), frmParentDoc(doc), iDoBoxIdx(boxIdx), iLocalModuleIdx(moduleIdx), helpContext_(helpContext) {
    // Modeless: a window of its own beside the designer.
    setWindowFlag(Qt::Window);
    setModal(false);
    setObjectName(formName);
    iLocalHvsIdx = doc ? doc->iAssociatedHvs : 0;
    tbsOptions = new QTabWidget(this);
    txtModTitle = new QLineEdit(this);
    txtModTitle->setToolTip("Module title");
    txtModTitle->setAccessibleName("Module title");
    if (hasPaths) frmPaths = new frmDbiPathsSet(nullptr);
    cmdOK = new QPushButton("OK", this);
    cmdCancel = new QPushButton("Cancel", this);
    cmdApply = new QPushButton("Apply", this);
    cmdHelp = new QPushButton("&Help", this);
    for (QPushButton* b : {cmdOK, cmdCancel, cmdApply, cmdHelp}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdOK, cmdCancel, cmdApply, cmdHelp}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(txtModTitle, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(txtModTitle, &QLineEdit::editingFinished, this, [this] { txtModTitle_LostFocus(); });
}

QWidget* ModuleDialog::AddPage(const char* caption) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    if (tbsOptions->count() == 0) {
        auto* l = new QLabel("&Title :", page);
        l->setBuddy(txtModTitle);
        txtModTitle->setParent(page);
        form->addRow(l, txtModTitle);
    }
    tbsOptions->addTab(page, caption);
    return page;
}

QLineEdit* ModuleDialog::NumberBox(QWidget* page, int minimum, int maximum) {
    auto* box = new QLineEdit(page);
    connect(box, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(box, &QLineEdit::editingFinished, this,
            [box, minimum, maximum] { box->setText(Q(ClampNumericText(S(box->text()), minimum, maximum))); });
    return box;
}

void ModuleDialog::AddReplayRows(QWidget* page, QFormLayout* form, QLineEdit*& replayCount, QLineEdit*& pauseTime) {
    replayCount = NumberBox(page, 0, 20);
    replayCount->setToolTip("Replay count");
    auto* count = new QLabel("&Replays if no valid response from caller.", page);
    count->setBuddy(replayCount);
    form->addRow(replayCount, count);
    pauseTime = NumberBox(page, 0, 60);
    pauseTime->setToolTip("Replay pause");
    auto* pause = new QLabel("Seconds &pause between replays.", page);
    pause->setBuddy(pauseTime);
    form->addRow(pauseTime, pause);
}

QPlainTextEdit* ModuleDialog::AddVbScriptEditor(QWidget* page, QFormLayout* form, QLabel*& lineCount) {
    auto* editor = new QPlainTextEdit(page);
    editor->setFont(Courier());
    lineCount = new QLabel("X", page);
    QLabel* shown = lineCount;
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [editor, shown] { ShowCursorLine(*editor, *shown); });
    auto* head = new QHBoxLayout;
    head->addWidget(RowLabel("&VBScript :", editor, page));
    head->addStretch();
    head->addWidget(new QLabel("Line number :", page));
    head->addWidget(lineCount);
    form->addRow(head);
    form->addRow(editor);
    return editor;
}

void ModuleDialog::ShowCursorLine(const QPlainTextEdit& editor, QLabel& lineCount) {
    const QString line = QString::number(editor.textCursor().blockNumber() + 1);
    if (lineCount.text() != line) lineCount.setText(line);
}

void ModuleDialog::LoadVbsInto(QPlainTextEdit& editor) {
    const std::string chosen = SelectFile_Vbs("");
    if (chosen.empty()) return;
    editor.setPlainText(Q(ReadTextFile(chosen, 60000)).replace("\r\n", "\n"));
}

QLineEdit* ModuleDialog::TextBox(QWidget* page) {
    auto* box = new QLineEdit(page);
    connect(box, &QLineEdit::textChanged, this, [this] { Changed(); });
    return box;
}

QWidget* ModuleDialog::SoundButtons(QWidget* page, QLineEdit* box) {
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    box->setParent(row);
    box->setToolTip("Sound file");
    layout->addWidget(box, 1);
    auto add = [&](const char* caption, const char* tip, auto fn) {
        auto* b = new QPushButton(caption, row);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoDefault(false);
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, fn);
    };
    add("&Select", "Select sound file", [this, box] { cmdSoundFileSelect_Click(this, box); });
    add("Play", "Play", [this, box] { cmdPlayStart_Click(this, S(box->text())); });
    add("Stop", "Stop", [this] { cmdPlayStop_Click(this); });
    add("Rec", "Record", [this, box] { RecordSoundFile(this, S(box->text())); });
    return row;
}

void ModuleDialog::Changed() { cmdApply->setEnabled(true); }

void ModuleDialog::Form_Load() {
    auto& store = main->store;
    if (frmPaths) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        frmPaths->setParent(page);
        layout->addWidget(frmPaths);
        tbsOptions->addTab(page, "Paths");
        tbsOptions->setTabToolTip(tbsOptions->count() - 1, "Set paths leaving this module");
        pathsPage_ = page;
        frmPaths->frmParentForm = this;
    }
    const auto& mod = store.Hvm(iLocalModuleIdx);
    lastTitle_ = mod.Title;
    setWindowTitle(Q(mod.Title));
    LoadFields();
    txtModTitle->setText(Q(mod.Title));
    if (frmPaths) {
        FillPathDestinations(frmPaths);
        frmPaths->txtTout->clear();
        frmPaths->txtDestId->clear();
        frmPaths->txtTout->setEnabled(false);
        frmPaths->SetPathText(mod.PathBlock);
        frmPaths->cmbDest_Click();
    }
    tbsOptions->setCurrentIndex(0);
    cmdApply_Click();
}

void ModuleDialog::FillPathDestinations(frmDbiPathsSet* editor) {
    const auto& store = main->store;
    QStringList items;
    int guard = 0;
    for (std::int16_t m = store.Hvs(iLocalHvsIdx).iFirstHvm; m > 0 && guard < 30000; ++guard) {
        items << Q(store.Hvm(m).Title);
        if (store.Hvm(m).iNextHvm == m) break;
        m = store.Hvm(m).iNextHvm;
    }
    for (const char* v : kVoicemailDestinations) items << v;
    const hvcommon::ModuleTypeInfo* type = hvcommon::FindModuleType(store.Hvm(iLocalModuleIdx).Type);
    const std::uint8_t actions = type ? type->pathActions : 0;
    if (actions & hvcommon::actions::Recording)
        items << "RECORD ACTION - Pause"
              << "RECORD ACTION - Resume";
    if (actions & hvcommon::actions::Playback)
        for (const char* a : kPlayActions) items << a;
    std::stable_sort(items.begin(), items.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    editor->cmbDest->clear();
    editor->cmbDest->addItems(items);
    editor->cmbDest->setCurrentIndex(-1);
    editor->cmbDest->setEditText("");
}

void ModuleDialog::cmdApply_Click() {
    if (discarding || iLocalModuleIdx <= 0 || iLocalHvsIdx <= 0) return;
    auto& store = main->store;
    StoreFields();
    auto& mod = store.Hvm(iLocalModuleIdx);
    if (frmPaths) {
        // A path chosen in the editor but not added is kept, once.
        const std::string pending = frmPaths->ComposedPath(false);
        std::string typed = frmPaths->PathText();
        if (!pending.empty() && typed.find(pending) == std::string::npos) typed += pending + kCrLf;
        mod.PathBlock = NormalisePathText(typed);
    }
    if (Trim(StripCrLf(S(txtModTitle->text()))) != mod.Title)
        ApplyModuleTitle();
    else if (frmPaths)
        frmPaths->SetPathText(mod.PathBlock);
    store.Hvs(iLocalHvsIdx).iModified = -1;
    if (frmParentDoc) frmParentDoc->DrawScriptPaths();
    cmdApply->setEnabled(false);
}

void ModuleDialog::ApplyModuleTitle() {
    auto& store = main->store;
    const std::string oldTitle = store.Hvm(iLocalModuleIdx).Title;
    // Brackets, braces and angle brackets would break the path lines that
    // name the module; a line break would break the file's layout.
    const std::string newTitle = CleanTitle(StripCrLf(S(txtModTitle->text())));
    if (newTitle.empty() || newTitle == oldTitle) {
        // A module keeps a title: the paths that name it would name nothing.
        if (newTitle.empty())
            txtModTitle->setText(Q(oldTitle));
        else
            txtModTitle->setText(Q(newTitle));
        if (frmPaths) frmPaths->SetPathText(store.Hvm(iLocalModuleIdx).PathBlock);
        return;
    }
    RenameModuleTitle(store, oldTitle, newTitle, iLocalModuleIdx, iLocalHvsIdx);
    if (frmParentDoc)
        for (const auto& [index, box] : frmParentDoc->DoBox)
            if (box && box->moduleIdx == iLocalModuleIdx) box->DoBoxTitle->setText(Q(newTitle));
    main->RefreshModuleDialogs();
}

void ModuleDialog::RefreshFromStore() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    if (mod.Title != lastTitle_) {
        lastTitle_ = mod.Title;
        setWindowTitle(Q(mod.Title));
        txtModTitle->setText(Q(mod.Title));
    }
    if (!frmPaths) return;
    FillPathDestinations(frmPaths);
    frmPaths->SetPathText(mod.PathBlock);
}

void ModuleDialog::cmdOK_Click() {
    cmdApply_Click();
    close();
}

void ModuleDialog::cmdCancel_Click() { close(); }

void ModuleDialog::reject() { close(); }

void ModuleDialog::cmdHelp_Click() {
    if (helpContext_ > 0 && main->showHelp) main->showHelp(helpContext_);
}

void ModuleDialog::txtModTitle_LostFocus() {
    const QString trimmed = Q(Trim(S(txtModTitle->text())));
    if (trimmed != txtModTitle->text()) txtModTitle->setText(trimmed);
}

void ModuleDialog::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Tab && modifiers == Qt::ControlModifier && tbsOptions->count() > 0)
        tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
}

void ModuleDialog::keyPressEvent(QKeyEvent* event) {
    Form_KeyDown(event->key(), event->modifiers());
    QDialog::keyPressEvent(event);
}

bool ModuleDialog::Form_QueryUnload() {
    if (discarding || !cmdApply->isEnabled()) return true;
    const int answer = hvcommon::MsgBox("Save changes to the module?", hvcommon::vbYesNoCancel, main->AppTitle);
    if (answer == hvcommon::vbCancel) return false;
    if (answer == hvcommon::vbYes) cmdApply_Click();
    return true;
}

void ModuleDialog::closeEvent(QCloseEvent* event) {
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    // The registry slot is freed for the next dialog.
    if (iThisFrmI > 0 && iThisFrmI < static_cast<std::int16_t>(main->ModuleDialogForms.size()) &&
        main->ModuleDialogForms[static_cast<std::size_t>(iThisFrmI)] == this)
        main->ModuleDialogForms[static_cast<std::size_t>(iThisFrmI)] = nullptr;
    event->accept();
}

// --- sound buttons ---------------------------------------------------------------------

namespace {
std::string ScriptFolder(ModuleDialog* dlg) {
    return dlg->iLocalHvsIdx > 0 ? FolderOf(dlg->main->store.Hvs(dlg->iLocalHvsIdx).sPath) : std::string();
}
} // namespace

void cmdSoundFileSelect_Click(ModuleDialog* dlg, QLineEdit* box) {
    const std::string chosen = SelectFile_Sound(S(box->text()), ScriptFolder(dlg));
    if (!chosen.empty()) box->setText(Q(chosen));
}

void cmdPlayStart_Click(ModuleDialog* dlg, const std::string& file) {
    const std::string& title = dlg->main->AppTitle;
    if (file.empty()) {
        hvcommon::MsgBox("No sound file specified", hvcommon::vbOKOnly, title);
        return;
    }
    const std::string folder = ScriptFolder(dlg);
    std::string found;
    for (const std::string& candidate : {file, folder + FilePartOf(file), folder + "voice\\" + FilePartOf(file)}) {
        if (!candidate.empty() && IsSystemFile(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        hvcommon::MsgBox("Sound file: " + file + "\r\nCould not be found", hvcommon::vbOKOnly, title);
        return;
    }
    cmdPlayStop_Click(dlg);
    if (dlg->main->startProgram) PreviewPid() = dlg->main->startProgram({"aplay", "-q", hvcommon::ToFsPath(found)});
}

void cmdPlayStop_Click(ModuleDialog*) {
    // Only a preview player that is still this program's running child is
    // stopped: a pid that has gone may name another process by now.
    int& pid = PreviewPid();
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) ::kill(pid, SIGTERM);
    pid = 0;
}

void RecordSoundFile(ModuleDialog* dlg, const std::string& file) {
    frmMain* main = dlg->main;
    if (!file.empty() && !IsSystemFile(file)) {
        std::error_code ec;
        std::filesystem::copy_file(
            hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), "system\\8pcm16m.wav")),
            hvcommon::ToFsPath(file), ec);
    }
    std::string command = main->settings.GetIniString("PlayRecordConfig", "RecEditor");
    if (command.empty()) command = "SNDREC32.EXE ";
    // The editor and its arguments as an argument list: the file name is one
    // argument, whatever it holds.
    std::vector<std::string> argv;
    for (const std::string& word : SplitLines([&] {
             std::string t = command;
             std::replace(t.begin(), t.end(), ' ', '\n');
             return t;
         }()))
        if (!word.empty()) argv.push_back(word);
    if (!file.empty()) argv.push_back(hvcommon::ToFsPath(file));
    if (!argv.empty() && main->startProgram) main->startProgram(argv);
}

// --- Play ------------------------------------------------------------------------------------

frmDbiPlay::frmDbiPlay(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiPlay", 2010, true) {
    QWidget* page = AddPage("Play");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtSoundFile0 = TextBox(page);
    QWidget* soundRow = SoundButtons(page, txtSoundFile0);
    auto* l1 = new QLabel("Sound &file to play :", page);
    l1->setBuddy(txtSoundFile0);
    form->addRow(l1, soundRow);
    txtSoundFile1 = new QPlainTextEdit(page);
    txtSoundFile1->setTabChangesFocus(true);
    connect(txtSoundFile1, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    auto* l2 = new QLabel("Text to &speak :", page);
    l2->setBuddy(txtSoundFile1);
    form->addRow(l2, txtSoundFile1);
    AddReplayRows(page, form, txtReplayCount, txtPauseTime);
    Form_Load();
}

namespace {
// A number box's value as the record holds it: held to min..max; a text that
// is no number (an "RV" text included) gives the minimum.
std::int16_t BoxNumber(QLineEdit* box, int minimum, int maximum) {
    const std::string t = ClampNumericText(S(box->text()), minimum, maximum);
    try {
        const int v = std::stoi(t);
        return static_cast<std::int16_t>(std::clamp(v, minimum, maximum));
    } catch (const std::exception&) {
        return static_cast<std::int16_t>(minimum);
    }
}
} // namespace

void frmDbiPlay::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile0->setText(Q(mod.strPlayFile[1]));
    txtSoundFile1->setPlainText(Q(mod.strTtsText));
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
}

void frmDbiPlay::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile0->text()));
    mod.ReplayCount = BoxNumber(txtReplayCount, 0, 20);
    mod.ReplayPause = BoxNumber(txtPauseTime, 0, 60);
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
    mod.strTtsText = StripCrLf(JoinLinesWithBlanks(WithCrLf(txtSoundFile1->toPlainText())));
    txtSoundFile1->setPlainText(Q(mod.strTtsText));
}

// --- Record ------------------------------------------------------------------------------------

frmDbiRec::frmDbiRec(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiRec", 2020, true) {
    QWidget* page = AddPage("Record ");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtSoundFile = TextBox(page);
    txtSoundFile->setToolTip("Filename of sound file to record");
    auto* l1 = new QLabel("Sound &file to record :", page);
    l1->setBuddy(txtSoundFile);
    form->addRow(l1, txtSoundFile);
    cmbPlayBeep = new QComboBox(page);
    cmbPlayBeep->setToolTip("Before recording");
    cmbPlayBeep->addItems({"Play beep before recording", "Do not play beep before recording"});
    connect(cmbPlayBeep, &QComboBox::activated, this, [this] { Changed(); });
    auto* select = new QPushButton("&Select", page);
    select->setToolTip("Select sound file");
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { cmdSoundFileSelect_Click(); });
    auto* row = new QHBoxLayout;
    row->addWidget(cmbPlayBeep, 1);
    row->addWidget(select);
    auto* l2 = new QLabel("&Beep :", page);
    l2->setBuddy(cmbPlayBeep);
    form->addRow(l2, row);
    Form_Load();
}

void frmDbiRec::cmdSoundFileSelect_Click() {
    const std::string chosen = SelectFile_SaveSound(S(txtSoundFile->text()), ScriptFolder(this));
    if (!chosen.empty()) txtSoundFile->setText(Q(chosen));
}

void frmDbiRec::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile->setText(Q(mod.RecFile));
    cmbPlayBeep->setCurrentIndex(mod.PlayTone != 0 ? 0 : 1);
}

void frmDbiRec::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.RecFile = StripCrLf(S(txtSoundFile->text()));
    mod.PlayTone = S(cmbPlayBeep->currentText()).compare(0, 2, "Pl") == 0 ? -1 : 0;
}

// --- Say Numbers ----------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> SayNumberTypes(const std::string& libraryText) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        std::string line;
        for (char c : libraryText) {
            if (c == '\n') {
                all.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        if (!line.empty()) all.push_back(line);
        return all;
    }();
    auto from9 = [](const std::string& l) { return l.size() < 9 ? std::string() : l.substr(8, 50); };
    for (std::size_t i = 0; i < lines.size() && out.size() < 101; ++i) {
        if (lines[i].compare(0, 4, "'###") != 0) continue;
        // A block cut short by the end of the file still names its type.
        const std::string name = i + 1 < lines.size() ? from9(lines[i + 1]) : std::string();
        const std::string description = i + 3 < lines.size() ? from9(lines[i + 3]) : std::string();
        if (i + 1 < lines.size()) out.emplace_back(name, description);
        i += 5;
    }
    return out;
}

frmDbiSayNbrs::frmDbiSayNbrs(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiSayNbrs", 2040, true) {
    QWidget* page = AddPage("Say Numbers");
    auto* form = static_cast<QFormLayout*>(page->layout());
    auto soundRow = [&](const char* caption, QLineEdit*& box) {
        box = TextBox(page);
        QWidget* row = SoundButtons(page, box);
        auto* l = new QLabel(caption, page);
        l->setBuddy(box);
        form->addRow(l);
        form->addRow(row);
    };
    soundRow("Play &before saying the number :", txtSoundFile1);
    txtSoundFile2 = TextBox(page);
    lblNumber = new QLabel("&Number to say :", page);
    lblNumber->setBuddy(txtSoundFile2);
    cmbSayNbrType = new QComboBox(page);
    cmbSayNbrType->setAccessibleName("Say number as");
    auto* l2 = new QLabel("Say number &as :", page);
    l2->setBuddy(cmbSayNbrType);
    form->addRow(lblNumber);
    auto* row = new QHBoxLayout;
    row->addWidget(txtSoundFile2, 1);
    row->addWidget(l2);
    row->addWidget(cmbSayNbrType, 1);
    form->addRow(row);
    soundRow("Play a&fter saying the number :", txtSoundFile3);
    AddReplayRows(page, form, txtReplayCount, txtPauseTime);
    connect(cmbSayNbrType, &QComboBox::currentIndexChanged, this, [this] { cmbSayNbrType_Click(); });
    Form_Load();
}

void frmDbiSayNbrs::cmbSayNbrType_Click() {
    const int i = cmbSayNbrType->currentIndex();
    if (i >= 0 && i < static_cast<int>(types.size())) lblNumber->setText(Q(types[static_cast<std::size_t>(i)].second));
    Changed();
}

bool frmDbiSayNbrs::SelectType(const std::string& name) {
    // The last entry of that name wins.
    for (int i = cmbSayNbrType->count() - 1; i >= 0; --i) {
        if (S(cmbSayNbrType->itemText(i)) == name) {
            cmbSayNbrType->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void frmDbiSayNbrs::LoadFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile1->setText(Q(mod.strPlayFile[1]));
    txtSoundFile2->setText(Q(mod.strPlayFile[2]));
    txtSoundFile3->setText(Q(mod.strPlayFile[3]));
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
    std::string library;
    {
        std::ifstream in(
            hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), "system\\vbs\\lib_num2wav.vbs")),
            std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        library = text.str();
    }
    types = SayNumberTypes(library);
    cmbSayNbrType->clear();
    for (const auto& t : types) cmbSayNbrType->addItem(Q(t.first));
    cmbSayNbrType->setCurrentIndex(-1);
    if (!SelectType(mod.SayNbrType)) {
        mod.SayNbrType = hvcommon::SayNbrTypeName(mod.SayNbrType);
        if (!SelectType(mod.SayNbrType)) cmbSayNbrType->setCurrentIndex(-1);
    }
}

void frmDbiSayNbrs::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile1->text()));
    mod.strPlayFile[2] = StripCrLf(S(txtSoundFile2->text()));
    mod.strPlayFile[3] = StripCrLf(S(txtSoundFile3->text()));
    mod.SayNbrType = cmbSayNbrType->currentIndex() >= 0 ? S(cmbSayNbrType->currentText()) : std::string();
    mod.ReplayCount = BoxNumber(txtReplayCount, 0, 20);
    mod.ReplayPause = BoxNumber(txtPauseTime, 0, 60);
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
}

// --- Get Numbers ------------------------------------------------------------------------------------

frmDbiGetNbrs::frmDbiGetNbrs(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiGetNbrs", 2030, true) {
    setSizeGripEnabled(true);
    QWidget* page = AddPage("Get Numbers");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtSoundFile[1] = TextBox(page);
    QWidget* row1 = SoundButtons(page, txtSoundFile[1]);
    form->addRow(RowLabel("&Ask caller to enter number :", txtSoundFile[1], page));
    form->addRow(row1);
    chkNbrConfirm = new QCheckBox("Play back the entered number and ask caller to &confirm.", page);
    connect(chkNbrConfirm, &QCheckBox::clicked, this, [this] { Changed(); });
    form->addRow(chkNbrConfirm);
    txtNbrLenMin = NumberBox(page, 0, 100);
    txtNbrLenMax = NumberBox(page, 0, 100);
    for (QLineEdit* e : {txtNbrLenMin, txtNbrLenMax}) e->setToolTip("Numbver of digits in the number");
    txtReplayCount = NumberBox(page, 0, 20);
    txtReplayCount->setToolTip("Replay count");
    txtPauseTime = NumberBox(page, 0, 60);
    txtPauseTime->setToolTip("Replay pause");
    form->addRow(txtNbrLenMin, RowLabel("M&inimum entered number length. (0 = disable)", txtNbrLenMin, page));
    form->addRow(txtNbrLenMax, RowLabel("Ma&ximum entered number length.  (0 = disable)", txtNbrLenMax, page));
    form->addRow(
        txtReplayCount,
        RowLabel("&Retries if no response from caller or entered number fails verification.", txtReplayCount, page));
    form->addRow(txtPauseTime, RowLabel("&Pause time between replays (seconds).", txtPauseTime, page));

    QWidget* sounds = AddPage("Sound Files");
    tbsOptions->setTabToolTip(1, "Other sound files which can be used by this module");
    auto* soundForm = static_cast<QFormLayout*>(sounds->layout());
    auto* note = new QLabel("Sound files used when confirming entered number. If left blank, then the default system "
                            "sound files will be used.",
                            sounds);
    note->setWordWrap(true);
    soundForm->addRow(note);
    const char* captions[] = {"&Before saying the entered number :", "A&fter saying the entered number :",
                              "&Message that the entered number was not correct length or failed validation :"};
    for (std::size_t i = 2; i <= 4; ++i) {
        txtSoundFile[i] = TextBox(sounds);
        QWidget* row = SoundButtons(sounds, txtSoundFile[i]);
        soundForm->addRow(RowLabel(captions[i - 2], txtSoundFile[i], sounds));
        soundForm->addRow(row);
    }

    QWidget* verify = AddPage("Verify Entered Number");
    auto* verifyForm = static_cast<QFormLayout*>(verify->layout());
    verifyForm->addRow(
        new QLabel("Optional VBScript to run to verify that the entered number matches some criteria.", verify));
    txtVbScript = AddVbScriptEditor(verify, verifyForm, lblLineCount);
    auto* load = new QPushButton("&Load VBS", verify);
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, [this] { cmdLoadVbs_Click(); });
    verifyForm->addRow(load);
    Form_Load();
}

void frmDbiGetNbrs::Timer1_Timer() { ShowCursorLine(*txtVbScript, *lblLineCount); }

void frmDbiGetNbrs::cmdLoadVbs_Click() { LoadVbsInto(*txtVbScript); }

void frmDbiGetNbrs::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    for (std::size_t i = 1; i <= 4; ++i) txtSoundFile[i]->setText(Q(mod.strPlayFile[i]));
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
    chkNbrConfirm->setChecked(mod.Confirm != 0);
    // The lengths are held to 0..100 before the first Apply writes them.
    txtNbrLenMin->setText(Q(ClampNumericText(mod.GetNbrLen_Min, 0, 100)));
    txtNbrLenMax->setText(Q(ClampNumericText(mod.GetNbrLen_Max, 0, 100)));
    txtVbScript->setPlainText(Q(ScriptForBox(mod.VbScript)).replace("\r\n", "\n"));
}

void frmDbiGetNbrs::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    for (std::size_t i = 1; i <= 4; ++i) mod.strPlayFile[i] = StripCrLf(S(txtSoundFile[i]->text()));
    mod.ReplayCount = BoxNumber(txtReplayCount, 0, 20);
    mod.ReplayPause = BoxNumber(txtPauseTime, 0, 60);
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
    mod.Confirm = chkNbrConfirm->isChecked() ? -1 : 0;
    // A minimum above the maximum becomes the maximum (texts with "RV" are
    // the engine's to resolve and stay).
    const std::string minText = S(txtNbrLenMin->text()), maxText = S(txtNbrLenMax->text());
    try {
        const int lo = std::stoi(Trim(minText)), hi = std::stoi(Trim(maxText));
        if (minText.find("RV") == std::string::npos && maxText.find("RV") == std::string::npos && lo > hi)
            txtNbrLenMin->setText(txtNbrLenMax->text());
    } catch (const std::exception&) {}
    mod.GetNbrLen_Min = StripCrLf(S(txtNbrLenMin->text()));
    mod.GetNbrLen_Max = StripCrLf(S(txtNbrLenMax->text()));
    mod.VbScript = Trim(WithCrLf(txtVbScript->toPlainText()));
}

// --- Time Switch ------------------------------------------------------------------------------------

QDateTime DateTimeOfDayNumber(double day) {
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const double whole = std::floor(day);
    // Before the epoch the fraction still counts forward from midnight.
    const qint64 ms = static_cast<qint64>(std::llround((day - whole) * 86400000.0));
    return epoch.addDays(static_cast<qint64>(whole)).addMSecs(ms);
}

double DayNumberOfDateTime(const QDateTime& at) {
    const QDate epoch(1899, 12, 30);
    return static_cast<double>(epoch.daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

namespace {
const char* const kDays[] = {"", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
}

frmDbiTimeSwitch::frmDbiTimeSwitch(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiTimeSwitch", 2150, true) {
    QWidget* page = AddPage("Time Switch");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtDateToCheck = TextBox(page);
    form->addRow(
        RowLabel("&Date/Time to Check. Leave blank to use current time when script runs", txtDateToCheck, page));
    form->addRow(txtDateToCheck);
    for (std::size_t i = 0; i < 4; ++i) {
        dtp[i] = new QDateTimeEdit(page);
        dtp[i]->setTimeSpec(Qt::LocalTime);
        dtp[i]->setDisplayFormat(i < 2 ? "h:mm AP d-MMM-yyyy" : "h:mm AP");
        dtp[i]->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
        connect(dtp[i], &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(); });
    }
    dtp[0]->setAccessibleName("Start date and time");
    dtp[1]->setAccessibleName("End date and time");
    dtp[2]->setAccessibleName("Start time");
    dtp[3]->setAccessibleName("End time");
    optSwitchType[0] = new QRadioButton("The date / time falls &between these two dates/times :", page);
    optSwitchType[1] = new QRadioButton("The &time falls between these times on selected days of week :", page);
    for (int i = 0; i < 2; ++i)
        connect(optSwitchType[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { optSwitchType_Click(i); });
    form->addRow(optSwitchType[0]);
    auto* row0 = new QHBoxLayout;
    row0->addWidget(dtp[0]);
    row0->addWidget(new QLabel("and", page));
    row0->addWidget(dtp[1]);
    form->addRow(row0);
    form->addRow(optSwitchType[1]);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(dtp[2]);
    row1->addWidget(new QLabel("and", page));
    row1->addWidget(dtp[3]);
    row1->addWidget(new QLabel("on following days :", page));
    form->addRow(row1);
    auto* days = new QHBoxLayout;
    for (std::size_t i = 1; i <= 7; ++i) {
        chkDay[i] = new QCheckBox(kDays[i], page);
        connect(chkDay[i], &QCheckBox::clicked, this, [this] { Changed(); });
        days->addWidget(chkDay[i]);
    }
    form->addRow(days);
    Form_Load();
}

void frmDbiTimeSwitch::optSwitchType_Click(int index) {
    const bool dates = index == 0;
    optSwitchType[dates ? 0 : 1]->setChecked(true);
    dtp[0]->setEnabled(dates);
    dtp[1]->setEnabled(dates);
    dtp[2]->setEnabled(!dates);
    dtp[3]->setEnabled(!dates);
    for (std::size_t i = 1; i <= 7; ++i) chkDay[i]->setEnabled(!dates);
    Changed();
}

void frmDbiTimeSwitch::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtDateToCheck->setText(Q(Trim(mod.sTimeSwitch_DateTimeToTest)));
    optSwitchType_Click(mod.iTimeSwitch_Type == 0 ? 0 : 1);
    loaded_ = {mod.dTimeSwitch_DateStart, mod.dTimeSwitch_DateEnd, mod.dTimeSwitch_DateStart, mod.dTimeSwitch_DateEnd};
    for (std::size_t i = 0; i < 4; ++i) dtp[i]->setDateTime(DateTimeOfDayNumber(loaded_[i]));
    for (std::size_t i = 1; i <= 7; ++i)
        chkDay[i]->setChecked(mod.sTimeSwitch_DaysSelected.find(kDays[i]) != std::string::npos);
}

void frmDbiTimeSwitch::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.sTimeSwitch_DateTimeToTest = Trim(StripCrLf(S(txtDateToCheck->text())));
    txtDateToCheck->setText(Q(mod.sTimeSwitch_DateTimeToTest));
    const std::size_t first = optSwitchType[0]->isChecked() ? 0 : 2;
    mod.iTimeSwitch_Type = first == 0 ? 0 : 1;
    auto value = [&](std::size_t i) {
        const QDateTime shown = dtp[i]->dateTime();
        if (shown == DateTimeOfDayNumber(loaded_[i])) return loaded_[i];
        loaded_[i] = DayNumberOfDateTime(shown);
        return loaded_[i];
    };
    mod.dTimeSwitch_DateStart = value(first);
    mod.dTimeSwitch_DateEnd = value(first + 1);
    std::string selected;
    for (std::size_t i = 1; i <= 7; ++i)
        if (chkDay[i]->isChecked()) selected += kDays[i];
    mod.sTimeSwitch_DaysSelected = selected;
}

// --- Evaluate ------------------------------------------------------------------------------------

frmDbiEvalExpr::frmDbiEvalExpr(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiEvalExpr", 2110, true) {
    QWidget* page = AddPage("Evaluate Expression");
    auto* form = static_cast<QFormLayout*>(page->layout());
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    txtSoundFile = new QPlainTextEdit(page);
    txtSoundFile->setFont(courier);
    txtSoundFile->setTabChangesFocus(true);
    connect(txtSoundFile, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    form->addRow(RowLabel("&Expression to Evaluate :", txtSoundFile, page));
    form->addRow(txtSoundFile);
    txtNewRV = TextBox(page);
    txtNewRV->setFont(courier);
    txtNewRV->setToolTip("Result Variable name");
    chkStoreRVinGlobal = new QCheckBox("Make RV &Global :", page);
    chkStoreRVinLog = new QCheckBox("&Store results in log file", page);
    // Every control counts as a change, so that closing asks before an edit is lost.
    for (QCheckBox* c : {chkStoreRVinGlobal, chkStoreRVinLog})
        connect(c, &QCheckBox::clicked, this, [this] { Changed(); });
    auto* row = new QHBoxLayout;
    row->addWidget(RowLabel("Assign result to the following &Result Variable :", txtNewRV, page), 1);
    row->addWidget(chkStoreRVinGlobal);
    form->addRow(row);
    form->addRow(txtNewRV);
    form->addRow(chkStoreRVinLog);
    Form_Load();
}

void frmDbiEvalExpr::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile->setPlainText(Q(mod.strPlayFile[1]));
    txtNewRV->setText(Q(mod.ExprNewRV));
    chkStoreRVinLog->setChecked(mod.ExprStoreRV != 0);
    chkStoreRVinGlobal->setChecked(mod.ExprStoreInGlobalRV != 0);
}

void frmDbiEvalExpr::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    // The expression is one line of the file: its line breaks are taken out.
    const std::string typed = WithCrLf(txtSoundFile->toPlainText());
    std::string joined = typed;
    if (const std::size_t first = typed.find(kCrLf); first != std::string::npos) {
        std::string rest = typed.substr(first + 2, 30000);
        for (std::size_t at = rest.find(kCrLf); at != std::string::npos; at = rest.find(kCrLf, at)) rest.erase(at, 2);
        joined = typed.substr(0, first) + rest;
    }
    joined = StripCrLf(joined);
    if (joined != typed) txtSoundFile->setPlainText(Q(joined));
    mod.strPlayFile[1] = joined;
    mod.ExprNewRV = Trim(StripCrLf(S(txtNewRV->text())));
    mod.ExprStoreRV = chkStoreRVinLog->isChecked() ? 1 : 0;
    mod.ExprStoreInGlobalRV = chkStoreRVinGlobal->isChecked() ? 1 : 0;
}

// --- Run Program ------------------------------------------------------------------------------------

frmDbiRun::frmDbiRun(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiRun", 2100, true) {
    QWidget* page = AddPage("Run Program");
    auto* form = static_cast<QFormLayout*>(page->layout());
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    txtSoundFile[0] = TextBox(page);
    txtSoundFile[0]->setFont(courier);
    txtSoundFile[0]->setToolTip("Program to run");
    form->addRow(RowLabel("&Program details :", txtSoundFile[0], page));
    form->addRow(txtSoundFile[0]);
    cmbRunMode = new QComboBox(page);
    cmbRunMode->setAccessibleName("Run mode");
    cmbRunMode->addItems({"Focus: New window, New window is: Hidden", "Focus: New window, New window is: Standard",
                          "Focus: New window, New window is: Icon", "Focus: New window, New window is: Maximized",
                          "Focus: Current window, New window is: Standard",
                          "Focus: Current window, New window is: Icon"});
    cmbRunWait = new QComboBox(page);
    cmbRunWait->setAccessibleName("Wait");
    cmbRunWait->addItems({"Do not wait for program to complete.", "Wait until program completes.",
                          "Wait until program and sound file completes."});
    for (QComboBox* c : {cmbRunMode, cmbRunWait}) connect(c, &QComboBox::activated, this, [this] { Changed(); });
    auto* select = new QPushButton("S&elect", page);
    select->setToolTip("Select program");
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { cmdSoundFileSelect_Click(0); });
    auto* row = new QHBoxLayout;
    row->addWidget(cmbRunMode, 1);
    row->addWidget(select);
    form->addRow(row);
    form->addRow(cmbRunWait);
    txtSoundFile[1] = TextBox(page);
    QWidget* sound = SoundButtons(page, txtSoundFile[1]);
    form->addRow(RowLabel("Play &while called program is running :", txtSoundFile[1], page));
    form->addRow(sound);
    Form_Load();
}

void frmDbiRun::cmdSoundFileSelect_Click(int index) {
    if (index == 0) {
        const std::string chosen = SelectFile_Program(S(txtSoundFile[0]->text()));
        if (!chosen.empty()) txtSoundFile[0]->setText(Q(chosen));
    } else {
        designer::cmdSoundFileSelect_Click(this, txtSoundFile[1]);
    }
}

void frmDbiRun::LoadFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile[0]->setText(Q(mod.strPlayFile[1]));
    txtSoundFile[1]->setText(Q(mod.strPlayFile[2]));
    cmbRunMode->setCurrentIndex(mod.RunMode > 4 ? 5 : mod.RunMode < 0 ? -1 : mod.RunMode);
    if (mod.RunWait < 0) mod.RunWait = 0;
    cmbRunWait->setCurrentIndex(mod.RunWait > 2 ? 2 : mod.RunWait);
}

void frmDbiRun::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile[0]->text()));
    mod.strPlayFile[2] = StripCrLf(S(txtSoundFile[1]->text()));
    mod.RunMode = static_cast<std::int16_t>(cmbRunMode->currentIndex());
    mod.RunWait = static_cast<std::int16_t>(cmbRunWait->currentIndex());
}

// --- DDE ------------------------------------------------------------------------------------------------

frmDbiDde::frmDbiDde(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiDde", 2130, true) {
    QWidget* page = AddPage("DDE Details");
    auto* form = static_cast<QFormLayout*>(page->layout());
    const char* tips[] = {"DDE Topic to use", "DDE Item to use", "DDE Command to execute"};
    for (std::size_t i = 0; i < 3; ++i) {
        txtSoundFile[i] = TextBox(page);
        txtSoundFile[i]->setFont(Courier());
        txtSoundFile[i]->setToolTip(tips[i]);
    }
    form->addRow(RowLabel("DDE T&opic :", txtSoundFile[0], page), txtSoundFile[0]);
    form->addRow(RowLabel("DDE &Item :", txtSoundFile[1], page), txtSoundFile[1]);
    optDdeType[0] = new QRadioButton("&Execute Command", page);
    optDdeType[1] = new QRadioButton("&Poke Data", page);
    for (int i = 0; i < 2; ++i) {
        form->addRow(optDdeType[static_cast<std::size_t>(i)]);
        connect(optDdeType[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            optDdeType_Click(i);
            Changed();
        });
    }
    lblCommand = RowLabel("&Command :", txtSoundFile[2], page);
    form->addRow(lblCommand, txtSoundFile[2]);
    Form_Load();
}

void frmDbiDde::optDdeType_Click(int index) {
    optDdeType[index == 0 ? 0 : 1]->setChecked(true);
    lblCommand->setText(index == 0 ? "&Command :" : "&Data :");
}

void frmDbiDde::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    optDdeType_Click(Lower(mod.strDdeType) == "execute" ? 0 : 1);
    txtSoundFile[0]->setText(Q(mod.strDdeLinkTopic));
    txtSoundFile[1]->setText(Q(mod.strDdeLinkItem));
    txtSoundFile[2]->setText(Q(mod.strDdeCommand));
}

void frmDbiDde::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.strDdeType = optDdeType[0]->isChecked() ? "Execute" : "Poke";
    mod.strDdeLinkTopic = StripCrLf(S(txtSoundFile[0]->text()));
    mod.strDdeLinkItem = StripCrLf(S(txtSoundFile[1]->text()));
    mod.strDdeCommand = StripCrLf(S(txtSoundFile[2]->text()));
}

// --- Database Query -----------------------------------------------------------------------------------

frmDbiDbQuery::frmDbiDbQuery(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiDbQuery", 2090, true) {
    setSizeGripEnabled(true);
    QWidget* page = AddPage("Database Query");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtDatabase = TextBox(page);
    txtConnect = TextBox(page);
    txtSql = new QPlainTextEdit(page);
    txtSql->setTabChangesFocus(true);
    for (QWidget* w :
         {static_cast<QWidget*>(txtDatabase), static_cast<QWidget*>(txtConnect), static_cast<QWidget*>(txtSql)})
        w->setFont(Courier());
    connect(txtSql, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    auto* select = new QPushButton("S&elect ", page);
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { cmdDbaseSelect_Click(); });
    form->addRow(RowLabel("&Database or ODBC Data Source :", txtDatabase, page));
    auto* row = new QHBoxLayout;
    row->addWidget(txtDatabase, 1);
    row->addWidget(select);
    form->addRow(row);
    form->addRow(RowLabel("C&onnect String :", txtConnect, page));
    form->addRow(txtConnect);
    form->addRow(RowLabel("S&QL Query :", txtSql, page));
    form->addRow(txtSql);
    // The hold sound, on the same tab as the query it plays for.
    txtSoundFile = TextBox(page);
    QWidget* sound = SoundButtons(page, txtSoundFile);
    form->addRow(RowLabel("Play &file details :", txtSoundFile, page));
    form->addRow(sound);
    form->addRow(new QLabel("This sound file will play in a loop until the database query completes", page));
    Form_Load();
}

void frmDbiDbQuery::cmdDbaseSelect_Click() {
    const std::string chosen = SelectFile_Database(S(txtDatabase->text()));
    if (!chosen.empty()) txtDatabase->setText(Q(chosen));
}

void frmDbiDbQuery::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile->setText(Q(mod.strPlayFile[1]));
    txtDatabase->setText(Q(mod.DbDatabase));
    txtConnect->setText(Q(mod.DbConnectString));
    txtSql->setPlainText(Q(mod.DbSql));
}

void frmDbiDbQuery::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    const std::string sql = StripCrLf(WithCrLf(txtSql->toPlainText()));
    if (Q(sql) != txtSql->toPlainText()) txtSql->setPlainText(Q(sql));
    mod.DbDatabase = StripCrLf(S(txtDatabase->text()));
    mod.DbConnectString = StripCrLf(S(txtConnect->text()));
    mod.DbSql = sql;
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile->text()));
}

// --- Dial and Conference --------------------------------------------------------------------------------

frmDbiDialAndConferece::frmDbiDialAndConferece(frmMain* m, frmDocument* doc, std::int16_t moduleIdx,
                                               std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiDialAndConferece", 0, true) {
    QWidget* page = AddPage("Make Call ");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtPhone = TextBox(page);
    txtHoldMsg = TextBox(page);
    txtHoldMsg->setToolTip("Sound file");
    txtMaxTime = TextBox(page);
    txtEndCode = TextBox(page);
    txtTimeWarningMsg = TextBox(page);
    txtTimeWarningMsg->setToolTip("Sound file");
    txtTimeWarningPlayAt = TextBox(page);
    auto withSelect = [&](QLineEdit* box) {
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        auto* b = new QPushButton("Select", page);
        b->setAccessibleName("Select sound file");
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, box] { SelectSound(box); });
        row->addWidget(b);
        return row;
    };
    auto withUnit = [&](QLineEdit* box, const char* unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(new QLabel(unit, page));
        row->addStretch();
        return row;
    };
    form->addRow(RowLabel("&Phone :", txtPhone, page), txtPhone);
    form->addRow(RowLabel("Hold &Msg :", txtHoldMsg, page), withSelect(txtHoldMsg));
    form->addRow(RowLabel("Max Ti&me :", txtMaxTime, page), withUnit(txtMaxTime, "minutes"));
    form->addRow(RowLabel("&End Code :", txtEndCode, page), txtEndCode);
    form->addRow(RowLabel("Time Ms&g :", txtTimeWarningMsg, page), withSelect(txtTimeWarningMsg));
    form->addRow(RowLabel("Play &At :", txtTimeWarningPlayAt, page), withUnit(txtTimeWarningPlayAt, "seconds"));
    Form_Load();
}

void frmDbiDialAndConferece::SelectSound(QLineEdit* box) {
    const std::string chosen = SelectFile_Sound(S(box->text()), ScriptFolder(this));
    if (!chosen.empty()) box->setText(Q(chosen));
}

void frmDbiDialAndConferece::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtPhone->setText(Q(mod.sDncPhoneNumber));
    txtHoldMsg->setText(Q(mod.sDncPlayWhileConnecting));
    txtMaxTime->setText(Q(Trim(mod.sDncMaxConnectTime).empty() ? std::string("60") : mod.sDncMaxConnectTime));
    txtEndCode->setText(Q(mod.sDncEndConnectCode));
    txtTimeWarningMsg->setText(Q(mod.sDncTimeWarningMsg));
    txtTimeWarningPlayAt->setText(Q(mod.sDncTimeWarningPlayAt));
}

void frmDbiDialAndConferece::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    auto text = [](QLineEdit* box) { return Trim(StripCrLf(S(box->text()))); };
    mod.sDncPhoneNumber = text(txtPhone);
    mod.sDncPlayWhileConnecting = text(txtHoldMsg);
    mod.sDncMaxConnectTime = text(txtMaxTime);
    mod.sDncEndConnectCode = text(txtEndCode);
    mod.sDncTimeWarningMsg = text(txtTimeWarningMsg);
    mod.sDncTimeWarningPlayAt = text(txtTimeWarningPlayAt);
}

// --- Run VB Script -----------------------------------------------------------------------------------

frmDbiVbScript::frmDbiVbScript(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiVbScript", 2120, true) {
    setSizeGripEnabled(true);
    QWidget* page = AddPage("Run VB Script");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtVbScript = AddVbScriptEditor(page, form, lblLineCount);
    auto* load = new QPushButton("&Load VBS", page);
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, [this] { cmdLoadVbs_Click(); });
    cmbRunWait = new QComboBox(page);
    cmbRunWait->setAccessibleName("Wait");
    cmbRunWait->addItems({"Do not wait for VB Script to complete.", "Wait until VB Script completes.",
                          "Wait until VB Script and sound file completes."});
    connect(cmbRunWait, &QComboBox::activated, this, [this] { Changed(); });
    auto* row = new QHBoxLayout;
    row->addWidget(cmbRunWait, 1);
    row->addWidget(load);
    form->addRow(row);
    QWidget* play = AddPage("Play");
    txtSoundFile = TextBox(play);
    QWidget* sound = SoundButtons(play, txtSoundFile);
    auto* playForm = static_cast<QFormLayout*>(play->layout());
    playForm->addRow(RowLabel("&Play while called VB Script is running", txtSoundFile, play));
    playForm->addRow(sound);
    Form_Load();
}

void frmDbiVbScript::Timer1_Timer() { ShowCursorLine(*txtVbScript, *lblLineCount); }

void frmDbiVbScript::cmdLoadVbs_Click() { LoadVbsInto(*txtVbScript); }

void frmDbiVbScript::LoadFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtVbScript->setPlainText(Q(ScriptForBox(mod.VbScript)).replace("\r\n", "\n"));
    txtSoundFile->setText(Q(Trim(mod.VbsHoldPlay)));
    if (mod.RunWait < 0) mod.RunWait = 0;
    cmbRunWait->setCurrentIndex(mod.RunWait > 2 ? -1 : mod.RunWait);
}

void frmDbiVbScript::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.VbScript = Trim(WithCrLf(txtVbScript->toPlainText()));
    mod.VbsHoldPlay = Trim(StripCrLf(S(txtSoundFile->text())));
    mod.RunWait = static_cast<std::int16_t>(cmbRunWait->currentIndex());
}

// --- Transfer Call --------------------------------------------------------------------------------------

namespace {
const std::pair<int, const char*> kXferTypes[] = {
    {11, "PBX Hookflash Transfer - Blind"},     {12, "PBX Hookflash Transfer - Monitored "},
    {13, "PBX Hookflash Transfer - Announced"}, {21, "3 Way Conference Call - Blind "},
    {22, "3 Way Conference Call - Monitored"},  {23, "3 Way Conference Call - Announced "},
    {31, "Dialout and Conference - Blind"},     {32, "Dialout and Conference - Monitored"},
    {33, "Dialout and Conference - Announced"}};
}

frmDbiXfer::frmDbiXfer(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiXfer", 2050, true) {
    QWidget* page = AddPage("Transfer Call ");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtSoundFile = TextBox(page);
    txtSoundFile->setFont(Courier());
    txtSoundFile->setToolTip("Telephone number");
    form->addRow(RowLabel("&Phone :", txtSoundFile, page), txtSoundFile);
    auto* types = new QVBoxLayout;
    for (const auto& [code, caption] : kXferTypes) {
        auto* b = new QRadioButton(caption, page);
        optXferType[code] = b;
        types->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, c = code] { optXferType_Click(c); });
    }
    form->addRow(new QLabel("Transfer :", page), types);

    dialPage = AddPage("Dial and Conference");
    tbsOptions->setTabToolTip(1, "Only used if Dialout and Conference option is selected");
    auto* dial = static_cast<QFormLayout*>(dialPage->layout());
    auto selectRow = [&](QWidget* page, QLineEdit* box, int index) {
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        auto* b = new QPushButton("Select", page);
        b->setAccessibleName("Select file");
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, index] { cmdSelectFile_Click(index); });
        row->addWidget(b);
        return row;
    };
    txtPlayWhileDialing = TextBox(dialPage);
    dial->addRow(
        RowLabel("Oh-Hold sound file to play to caller, while &dialing on 2nd line :", txtPlayWhileDialing, dialPage));
    dial->addRow(selectRow(dialPage, txtPlayWhileDialing, 1));
    txtLineSelect = TextBox(dialPage);
    dial->addRow(RowLabel("Which &lines to use to make the outbound call :", txtLineSelect, dialPage));
    dial->addRow(new QLabel("( If left blank then any available line will be used )", dialPage));
    dial->addRow(selectRow(dialPage, txtLineSelect, 0));
    cmbDialAndConfCallProgressOption = new QComboBox(dialPage);
    cmbDialAndConfCallProgressOption->setEditable(true);
    cmbDialAndConfCallProgressOption->setInsertPolicy(QComboBox::NoInsert);
    cmbDialAndConfCallProgressOption->addItems(
        {"Immediately after dialing.", "After dialing. Ignore disconnet tones. (DX_OPTDIS)",
         "After dialing. Listen for disconnect tones. (DX_OPTNOCON)",
         "Voice is detected. Ignore disconnet tones. (DX_PVDENABLE)",
         "Voice is detected. Listen for disconnect tones. (DX_PVDOPTNOCON)",
         "Voice or Answering Machine is detected. Ignore disconnet tones. (DX_PAMDENABLE)",
         "Voice or Answering Machine is detected. Listen for disconnect tones. (DX_PAMDOPTEN)"});
    connect(cmbDialAndConfCallProgressOption, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(cmbDialAndConfCallProgressOption, &QComboBox::editTextChanged, this, [this] { Changed(); });
    dial->addRow(RowLabel("&Bridge calls together when :", cmbDialAndConfCallProgressOption, dialPage));
    dial->addRow(cmbDialAndConfCallProgressOption);
    txtDialOptions = new QPlainTextEdit(dialPage);
    txtDialOptions->setFont(Courier());
    txtDialOptions->setTabChangesFocus(true);
    connect(txtDialOptions, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    dial->addRow(RowLabel("&Options:", txtDialOptions, dialPage));
    dial->addRow(txtDialOptions);

    announcePage = AddPage("Announce Messages");
    auto* announce = static_cast<QFormLayout*>(announcePage->layout());
    txtAnnounceMessage = TextBox(announcePage);
    announce->addRow(RowLabel("&Sound file(s) to play to recipeint of Announced Transfer / Conference calls, asking "
                              "them whether they would like to accept the call or not:",
                              txtAnnounceMessage, announcePage));
    announce->addRow(selectRow(announcePage, txtAnnounceMessage, 3));
    Form_Load();
}

void frmDbiXfer::optXferType_Click(int code) {
    if (!optXferType.count(code)) code = 11;
    optXferType[code]->setChecked(true);
    const bool dialOut = code / 10 == 3;
    const bool announced = code % 10 != 1;
    // Every control of the tab follows the type; the tab itself stays reachable.
    for (QWidget* w : dialPage->findChildren<QWidget*>()) w->setEnabled(dialOut);
    for (QWidget* w : announcePage->findChildren<QWidget*>()) w->setEnabled(announced);
    Changed();
}

void frmDbiXfer::cmdSelectFile_Click(int index) {
    QLineEdit* box = index == 0 ? txtLineSelect
        : index == 1            ? txtPlayWhileDialing
        : index == 3            ? txtAnnounceMessage
                                : nullptr;
    if (!box) return;
    const std::string chosen =
        index == 0 ? SelectFile_Text(S(box->text())) : SelectFile_Sound(S(box->text()), ScriptFolder(this));
    if (!chosen.empty()) box->setText(Q(chosen));
}

void frmDbiXfer::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile->setText(Q(mod.strPlayFile[1]));
    optXferType_Click(mod.iXferType);
    txtLineSelect->setText(Q(mod.sXfer2ndLegLinesListFile));
    const int bridge = mod.iXferBridgeCallsWhen;
    cmbDialAndConfCallProgressOption->setCurrentIndex(bridge >= 0 && bridge <= 6 ? bridge : -1);
    if (bridge < 0 || bridge > 6) cmbDialAndConfCallProgressOption->setEditText("");
    txtPlayWhileDialing->setText(Q(mod.strPlayFile[2]));
    txtAnnounceMessage->setText(Q(mod.strPlayFile[3]));
    txtDialOptions->setPlainText(Q(mod.strPlayFile[4]));
}

void frmDbiXfer::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile->text()));
    for (const auto& [code, caption] : kXferTypes)
        if (optXferType[code]->isChecked()) {
            mod.iXferType = static_cast<std::int16_t>(code);
            break;
        }
    mod.sXfer2ndLegLinesListFile = StripCrLf(S(txtLineSelect->text()));
    // A typed text that names no entry selects none.
    const int typed = cmbDialAndConfCallProgressOption->findText(cmbDialAndConfCallProgressOption->currentText());
    mod.iXferBridgeCallsWhen = static_cast<std::int16_t>(typed);
    mod.strPlayFile[2] = StripCrLf(S(txtPlayWhileDialing->text()));
    mod.strPlayFile[3] = StripCrLf(S(txtAnnounceMessage->text()));
    std::string options = S(txtDialOptions->toPlainText());
    options.erase(std::remove_if(options.begin(), options.end(), [](char c) { return c == '\r' || c == '\n'; }),
                  options.end());
    mod.strPlayFile[4] = options;
}

// --- Send Email -------------------------------------------------------------------------------------------

std::optional<long> RoundedNumber(const std::string& text, long minimum, long maximum) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v); // the default rounding: halves to the even neighbour
    if (r < static_cast<double>(minimum) || r > static_cast<double>(maximum)) return std::nullopt;
    return static_cast<long>(r);
}

frmDbiEmail::frmDbiEmail(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiEmail", 2080, true) {
    QWidget* page = AddPage("Email");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtSoundFile[0] = TextBox(page);
    txtSoundFile[1] = TextBox(page);
    txtMessage = new QPlainTextEdit(page);
    txtMessage->setTabChangesFocus(true);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    txtSoundFile[3] = TextBox(page);
    auto* select = new QPushButton("&Select", page);
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { Command1_Click(); });
    chkDelAfterSend = new QCheckBox("&Delete attachment after sending", page);
    form->addRow(RowLabel("T&o :", txtSoundFile[0], page), txtSoundFile[0]);
    form->addRow(RowLabel("S&ubject :", txtSoundFile[1], page), txtSoundFile[1]);
    form->addRow(RowLabel("&Message :", txtMessage, page), txtMessage);
    auto* attach = new QHBoxLayout;
    attach->addWidget(txtSoundFile[3], 1);
    attach->addWidget(select);
    form->addRow(RowLabel("&Attachment :", txtSoundFile[3], page), attach);
    form->addRow(chkDelAfterSend);

    QWidget* misc = AddPage("Misc");
    auto* miscForm = static_cast<QFormLayout*>(misc->layout());
    auto box = [&](QWidget* p, QFormLayout* f, const char* label) {
        QLineEdit* e = TextBox(p);
        f->addRow(RowLabel(label, e, p), e);
        return e;
    };
    txtReturnAddress = box(misc, miscForm, "&Return email :");
    txtReturnName = box(misc, miscForm, "Senders &name :");
    txtCc = box(misc, miscForm, "&CC :");
    txtBcc = box(misc, miscForm, "&BCC :");
    txtSendRetries = box(misc, miscForm, "Send re&tries :");
    txtSendRetriesDelay = box(misc, miscForm, "Retry de&lay :");
    miscForm->addRow(new QLabel("(delay between retries - in minutes)", misc));

    for (int method = 1; method <= 2; ++method) {
        QWidget* mp = AddPage(method == 1 ? "Send Method 1" : "Send Method 2");
        tbsOptions->setTabToolTip(method + 1,
                                  method == 1 ? "Method used to send email" : "Alternate method to send email");
        auto* mf = static_cast<QFormLayout*>(mp->layout());
        const auto k = static_cast<std::size_t>(method);
        const std::size_t mapi = (k - 1) * 2;
        optEmailMechanism[mapi] = new QRadioButton(
            "Use Simple MAPI to forward messages using locally installed email software (eg: Eudora, Outlook)", mp);
        optEmailMechanism[mapi]->setToolTip("Outlook Express cannot be used with this option.");
        optEmailMechanism[mapi + 1] = new QRadioButton("Use SMTP to forward email direct to mail server.", mp);
        for (std::size_t o = mapi; o <= mapi + 1; ++o) {
            mf->addRow(optEmailMechanism[o]);
            connect(optEmailMechanism[o], &QRadioButton::clicked, this, [this, o] {
                optEmailMechanism_Click(static_cast<int>(o));
                Changed();
            });
        }
        txtSmtpServer[k] = TextBox(mp);
        txtSmtpPort[k] = TextBox(mp);
        chkUseAutentication[k] = new QCheckBox("Use autherntication for SMTP connection", mp);
        connect(chkUseAutentication[k], &QCheckBox::clicked, this, [this, method] {
            chkUseAutentication_Click(method);
            Changed();
        });
        txtSmtpLogin[k] = TextBox(mp);
        txtSmtpLogin[k]->setAccessibleName("Login");
        txtSmtpPassword[k] = TextBox(mp);
        txtSmtpPassword[k]->setEchoMode(QLineEdit::Password);
        txtSmtpPassword[k]->setAccessibleName("Password");
        QLabel* server = RowLabel("SMTP &server :", txtSmtpServer[k], mp);
        QLabel* port = RowLabel("SMTP &port :", txtSmtpPort[k], mp);
        auto* note = new QLabel("(leave blank or 0 to use default port)", mp);
        lblLogin[k] = RowLabel("Lo&gin / Password :", txtSmtpLogin[k], mp);
        methodLabels[k] = {server, port, note, lblLogin[k]};
        mf->addRow(server, txtSmtpServer[k]);
        auto* portRow = new QHBoxLayout;
        portRow->addWidget(txtSmtpPort[k]);
        portRow->addWidget(note);
        mf->addRow(port, portRow);
        mf->addRow(chkUseAutentication[k]);
        auto* login = new QHBoxLayout;
        login->addWidget(txtSmtpLogin[k]);
        login->addWidget(txtSmtpPassword[k]);
        mf->addRow(lblLogin[k], login);
    }
    for (QCheckBox* c : {chkDelAfterSend}) connect(c, &QCheckBox::clicked, this, [this] { Changed(); });
    Form_Load();
}

void frmDbiEmail::Command1_Click() {
    const std::string chosen = SelectFile_Any(S(txtSoundFile[3]->text()));
    if (!chosen.empty()) txtSoundFile[3]->setText(Q(chosen));
}

void frmDbiEmail::chkUseAutentication_Click(int method) {
    const auto k = static_cast<std::size_t>(method);
    const bool on = chkUseAutentication[k]->checkState() != Qt::Unchecked;
    txtSmtpLogin[k]->setEnabled(on);
    txtSmtpPassword[k]->setEnabled(on);
    lblLogin[k]->setEnabled(on);
}

void frmDbiEmail::optEmailMechanism_Click(int index) {
    const auto o = static_cast<std::size_t>(index);
    optEmailMechanism[o]->setChecked(true);
    const std::size_t k = o < 2 ? 1 : 2;
    const bool smtp = o % 2 == 1;
    txtSmtpServer[k]->setEnabled(smtp);
    txtSmtpPort[k]->setEnabled(smtp);
    chkUseAutentication[k]->setEnabled(smtp);
    // The login of an SMTP method follows its check box; MAPI needs none.
    if (smtp)
        chkUseAutentication_Click(static_cast<int>(k));
    else {
        txtSmtpLogin[k]->setEnabled(false);
        txtSmtpPassword[k]->setEnabled(false);
    }
    for (QLabel* l : methodLabels[k]) l->setEnabled(smtp && (l != lblLogin[k] || txtSmtpLogin[k]->isEnabled()));
}

void frmDbiEmail::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile[0]->setText(Q(mod.strEmailAddrTo));
    txtSoundFile[1]->setText(Q(mod.strEmailSubject));
    txtMessage->setPlainText(Q(mod.strEmailMessageText).replace("\r\n", "\n"));
    txtSoundFile[3]->setText(Q(mod.strEmailAttachmentFileName));
    chkDelAfterSend->setChecked(mod.iEmailAttachmentDeleteAfterSend != 0);
    txtReturnAddress->setText(Q(mod.strEmailReturnAddress));
    txtReturnName->setText(Q(mod.strEmailReturnName));
    txtCc->setText(Q(mod.strEmailCC));
    txtBcc->setText(Q(mod.strEmailBCC));
    txtSendRetries->setText(QString::number(mod.lEmailSendRetries));
    txtSendRetriesDelay->setText(QString::number(mod.lEmailRetriesDelay));
    const std::string* methods[] = {nullptr, &mod.strEmailSendMethod_1, &mod.strEmailSendMethod_2};
    const std::string* servers[] = {nullptr, &mod.strEmailSmtpServ_1, &mod.strEmailSmtpServ_2};
    const std::int32_t ports[] = {0, mod.lEmailSmtpPort_1, mod.lEmailSmtpPort_2};
    const std::int16_t auths[] = {0, mod.iEmailSmtpUseAuth_1, mod.iEmailSmtpUseAuth_2};
    const std::string* users[] = {nullptr, &mod.strEmailSmtpAuthUser_1, &mod.strEmailSmtpAuthUser_2};
    const std::string* passwords[] = {nullptr, &mod.strEmailSmtpAuthPassword_1, &mod.strEmailSmtpAuthPassword_2};
    for (std::size_t k = 1; k <= 2; ++k) {
        optEmailMechanism_Click(static_cast<int>((k - 1) * 2 + (Lower(*methods[k]) == "mapi" ? 0 : 1)));
        txtSmtpServer[k]->setText(Q(*servers[k]));
        txtSmtpPort[k]->setText(ports[k] == 0 ? QString() : QString::number(ports[k]));
        chkUseAutentication[k]->setCheckState(auths[k] == 0       ? Qt::Unchecked
                                                  : auths[k] == 2 ? Qt::PartiallyChecked
                                                                  : Qt::Checked);
        chkUseAutentication_Click(static_cast<int>(k));
        txtSmtpLogin[k]->setText(Q(*users[k]));
        txtSmtpPassword[k]->setText(Q(*passwords[k]));
    }
}

void frmDbiEmail::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    auto text = [](QLineEdit* box) { return Trim(StripCrLf(S(box->text()))); };
    mod.strEmailAddrTo = text(txtSoundFile[0]);
    mod.strEmailSubject = text(txtSoundFile[1]);
    // The message keeps its line breaks: the file holds it over several lines.
    mod.strEmailMessageText = Trim(WithCrLf(txtMessage->toPlainText()));
    mod.strEmailAttachmentFileName = text(txtSoundFile[3]);
    mod.iEmailAttachmentDeleteAfterSend = chkDelAfterSend->isChecked() ? 1 : 0;
    mod.strEmailReturnAddress = text(txtReturnAddress);
    mod.strEmailReturnName = text(txtReturnName);
    mod.strEmailCC = text(txtCc);
    mod.strEmailBCC = text(txtBcc);
    constexpr long kMin = -2147483647L - 1, kMax = 2147483647L;
    if (auto v = RoundedNumber(S(txtSendRetries->text()), kMin, kMax))
        mod.lEmailSendRetries = static_cast<std::int32_t>(*v);
    if (auto v = RoundedNumber(S(txtSendRetriesDelay->text()), kMin, kMax))
        mod.lEmailRetriesDelay = static_cast<std::int32_t>(*v);
    auto port = [&](QLineEdit* box, std::int32_t& field) {
        if (Trim(S(box->text())).empty())
            field = 0;
        else if (auto v = RoundedNumber(S(box->text()), kMin, kMax))
            field = static_cast<std::int32_t>(*v);
    };
    auto auth = [](QCheckBox* c) -> std::int16_t {
        return c->checkState() == Qt::Unchecked ? 0 : c->checkState() == Qt::PartiallyChecked ? 2 : 1;
    };
    mod.strEmailSendMethod_1 = optEmailMechanism[0]->isChecked() ? "MAPI" : "SMTP";
    mod.strEmailSmtpServ_1 = text(txtSmtpServer[1]);
    port(txtSmtpPort[1], mod.lEmailSmtpPort_1);
    mod.iEmailSmtpUseAuth_1 = auth(chkUseAutentication[1]);
    mod.strEmailSmtpAuthUser_1 = text(txtSmtpLogin[1]);
    mod.strEmailSmtpAuthPassword_1 = text(txtSmtpPassword[1]);
    mod.strEmailSendMethod_2 = optEmailMechanism[2]->isChecked() ? "MAPI" : "SMTP";
    mod.strEmailSmtpServ_2 = text(txtSmtpServer[2]);
    port(txtSmtpPort[2], mod.lEmailSmtpPort_2);
    mod.iEmailSmtpUseAuth_2 = auth(chkUseAutentication[2]);
    mod.strEmailSmtpAuthUser_2 = text(txtSmtpLogin[2]);
    mod.strEmailSmtpAuthPassword_2 = text(txtSmtpPassword[2]);
}

// --- Pager Message ----------------------------------------------------------------------------------------

frmDbiPage::frmDbiPage(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiPage", 2070, true) {
    QWidget* page = AddPage("Pager Details");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtTelephone = TextBox(page);
    txtMessage = TextBox(page);
    txtLinesUsed = TextBox(page);
    form->addRow(new QLabel("Numeric Pager Details", page));
    form->addRow(RowLabel("T&elephone :", txtTelephone, page), txtTelephone);
    form->addRow(RowLabel("&Message :", txtMessage, page), txtMessage);
    form->addRow(new QLabel("Line Selection ", page));
    auto* note = new QLabel("On which lines can the outgoing call be made. If outgoing call can be made on any line "
                            "then this text box can be left blank",
                            page);
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(RowLabel("&Lines Used :", txtLinesUsed, page), txtLinesUsed);
    Form_Load();
}

void frmDbiPage::LoadFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.PagerType = "RUN_PAGER_NUMERIC";
    txtTelephone->setText(Q(mod.PagerTelNbr));
    txtMessage->setText(Q(mod.PagerMessage));
    txtLinesUsed->setText(Q(mod.PagerLineSelection));
}

void frmDbiPage::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.PagerType = "RUN_PAGER_NUMERIC";
    mod.PagerTelNbr = StripCrLf(S(txtTelephone->text()));
    mod.PagerMessage = StripCrLf(S(txtMessage->text()));
    mod.PagerLineSelection = StripCrLf(S(txtLinesUsed->text()));
}

// --- Phone Message ----------------------------------------------------------------------------------------

frmDbiDialout::frmDbiDialout(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiDialout", 2060, true) {
    const char* tabs[] = {"Make Call ", "Alternative Contact", "Second Alternative"};
    for (std::size_t i = 0; i < 3; ++i) {
        QWidget* page = AddPage(tabs[i]);
        auto* form = static_cast<QFormLayout*>(page->layout());
        auto picker = [&](QLineEdit* box, auto fn) {
            auto* row = new QHBoxLayout;
            row->addWidget(box, 1);
            auto* b = new QPushButton("Select", page);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, fn);
            row->addWidget(b);
            return row;
        };
        txtPhone[i] = TextBox(page);
        txtWelc[i] = TextBox(page);
        txtScript[i] = TextBox(page);
        txtVariables[i] = TextBox(page);
        txtLineSelection[i] = TextBox(page);
        txtLineSelection[i]->setToolTip("Leave blank to allow any of the lines to be used.");
        txtReplayCount[i] = TextBox(page);
        txtPauseTime[i] = TextBox(page);
        if (i == 0) {
            txtPhone[i]->setToolTip("Telephone number to call");
            txtWelc[i]->setToolTip("Welcome message to play (optional)");
            txtScript[i]->setToolTip("Halvern script (.hvs/.hvp)");
            txtVariables[i]->setToolTip("Result Variables which can be used by that call");
        }
        form->addRow(RowLabel("&Phone :", txtPhone[i], page), txtPhone[i]);
        form->addRow(RowLabel("&Welcome :", txtWelc[i], page),
                     picker(txtWelc[i], [this, i] { Command1_Click(static_cast<int>(i)); }));
        form->addRow(RowLabel("&Script/Wav :", txtScript[i], page),
                     picker(txtScript[i], [this, i] { Command2_Click(static_cast<int>(i)); }));
        form->addRow(RowLabel("&Variables :", txtVariables[i], page), txtVariables[i]);
        form->addRow(RowLabel("&Lines Used :", txtLineSelection[i], page), txtLineSelection[i]);
        auto* row = new QHBoxLayout;
        row->addWidget(txtReplayCount[i]);
        row->addWidget(RowLabel("Pause between &redials :", txtPauseTime[i], page));
        row->addWidget(txtPauseTime[i]);
        row->addWidget(new QLabel("minutes", page));
        form->addRow(RowLabel("Re&tries :", txtReplayCount[i], page), row);
    }
    Form_Load();
}

void frmDbiDialout::Command1_Click(int i) {
    QLineEdit* box = txtWelc[static_cast<std::size_t>(i)];
    // A cancelled choice keeps what the box held.
    const std::string chosen = SelectFile_Sound(S(box->text()), ScriptFolder(this));
    if (!chosen.empty()) box->setText(Q(chosen));
}

void frmDbiDialout::Command2_Click(int i) {
    QLineEdit* box = txtScript[static_cast<std::size_t>(i)];
    const std::string chosen = SelectFile_Script(main->AppTitle, S(box->text()));
    if (!chosen.empty()) box->setText(Q(chosen));
}

void frmDbiDialout::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    for (std::size_t i = 0; i < 3; ++i) {
        txtPhone[i]->setText(Q(mod.sDialPhone[i]));
        txtWelc[i]->setText(Q(mod.sDialWelc[i]));
        txtScript[i]->setText(Q(mod.sDialScript[i]));
        txtVariables[i]->setText(Q(mod.sDialVariables[i]));
        txtLineSelection[i]->setText(Q(mod.sDialLineSelection[i]));
        txtReplayCount[i]->setText(QString::number(mod.sDialRetry[i]));
        txtPauseTime[i]->setText(QString::number(mod.sDialDelay[i]));
    }
}

void frmDbiDialout::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    auto text = [](QLineEdit* box) { return Trim(StripCrLf(S(box->text()))); };
    for (std::size_t i = 0; i < 3; ++i) {
        mod.sDialPhone[i] = text(txtPhone[i]);
        mod.sDialWelc[i] = text(txtWelc[i]);
        mod.sDialScript[i] = text(txtScript[i]);
        mod.sDialVariables[i] = text(txtVariables[i]);
        mod.sDialLineSelection[i] = text(txtLineSelection[i]);
        // A text that is no 16-bit number keeps the stored value; the box shows it.
        if (auto v = RoundedNumber(S(txtReplayCount[i]->text()), -32768, 32767))
            mod.sDialRetry[i] = static_cast<std::int16_t>(*v);
        if (auto v = RoundedNumber(S(txtPauseTime[i]->text()), -32768, 32767))
            mod.sDialDelay[i] = static_cast<std::int16_t>(*v);
        txtReplayCount[i]->setText(QString::number(mod.sDialRetry[i]));
        txtPauseTime[i]->setText(QString::number(mod.sDialDelay[i]));
    }
}

// --- Hangup the Call ----------------------------------------------------------------------------

frmDbiHangupCall::frmDbiHangupCall(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiHangupCall", 2140, false) {
    AddPage("Hangup");
    Form_Load();
}

// --- the registry ---------------------------------------------------------------------------------

namespace {

template <class Dialog>
ModuleDialog* Make(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx) {
    return new Dialog(main, doc, moduleIdx, boxIdx);
}

using DialogMaker = ModuleDialog* (*)(frmMain*, frmDocument*, std::int16_t, std::int16_t);

// The dialog of each module type, by the type's row of the table.
DialogMaker MakerOf(hvcommon::ModuleKind kind) {
    using K = hvcommon::ModuleKind;
    switch (kind) {
    case K::Play: return Make<frmDbiPlay>;
    case K::Record: return Make<frmDbiRec>;
    case K::GetNumbers: return Make<frmDbiGetNbrs>;
    case K::SayNumbers: return Make<frmDbiSayNbrs>;
    case K::RunProgram: return Make<frmDbiRun>;
    case K::RunVbScript: return Make<frmDbiVbScript>;
    case K::DatabaseQuery: return Make<frmDbiDbQuery>;
    case K::TimeSwitch: return Make<frmDbiTimeSwitch>;
    case K::Evaluate: return Make<frmDbiEvalExpr>;
    case K::SendEmail: return Make<frmDbiEmail>;
    case K::TransferCall: return Make<frmDbiXfer>;
    case K::PhoneMessage: return Make<frmDbiDialout>;
    case K::PagerMessage: return Make<frmDbiPage>;
    case K::HangupCall: return Make<frmDbiHangupCall>;
    case K::Dde: return Make<frmDbiDde>;
    case K::DialAndConference: return Make<frmDbiDialAndConferece>;
    case K::Tts: return nullptr;
    }
    return nullptr;
}

} // namespace

ModuleDialog* CreateModuleDialog(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx) {
    const hvcommon::ModuleTypeInfo* type = hvcommon::FindModuleType(main->store.Hvm(moduleIdx).Type);
    const DialogMaker make = type ? MakerOf(type->kind) : nullptr;
    return make ? make(main, doc, moduleIdx, boxIdx) : nullptr;
}

} // namespace designer
