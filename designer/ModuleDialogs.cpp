// The frame the module property dialogs share (title, tabs, Apply / OK /
// Cancel / Help, the question on unsaved changes, the rename that reaches
// the whole script) and the factory that opens a module type's dialog. The
// path editor is in PathEditor.cpp, the sound buttons in SoundButtons.cpp,
// each type's dialog in dialogs/.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HelpWindow.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/ModuleTypes.h>
#include <hvcommon/modHvsStore.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

#include "DesignerText.h"
#include "ModuleDialogParts.h"

namespace designer {

namespace {

std::string ReadTextFile(const std::string& systemPath, std::size_t limit) {
    std::ifstream in(hvcommon::ToFsPath(systemPath), std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

const char* const kVoicemailDestinations[] = {"Voicemail Box", "Voicemail Box Menu", "Voicemail Retrieve",
                                              "Voicemail Auto Attendant"};
const char* const kPlayActions[] = {"PLAY ACTION - Pause",          "PLAY ACTION - Resume",
                                    "PLAY ACTION - Jump Forward",   "PLAY ACTION - Jump Back",
                                    "PLAY ACTION - Jump To Start",  "PLAY ACTION - Jump To End",
                                    "PLAY ACTION - Speed Increase", "PLAY ACTION - Speed Decrease",
                                    "PLAY ACTION - Volume Up",      "PLAY ACTION - Volume Down"};

} // namespace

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
    hvcommon::AddHelpKey(*this, [this] { cmdHelp_Click(); });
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
    // Each Select button of a dialog has an Alt+letter of its own: the first
    // is "&Select", the next ones take the word's later letters.
    static const char* const kSelect[] = {"&Select", "S&elect", "Se&lect", "Sele&ct", "Selec&t"};
    const int nth = soundSelects_++;
    add(nth < 5 ? kSelect[nth] : "Select", "Select sound file", [this, box] { cmdSoundFileSelect_Click(this, box); });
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
