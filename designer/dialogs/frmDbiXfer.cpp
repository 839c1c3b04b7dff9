// The Transfer Call module's dialog: the destination, the way of transfer and its dialling and announcement pages.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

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

} // namespace designer
