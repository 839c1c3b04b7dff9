// The Dial and Conference module's dialog: the number, the sounds and the time limits of the conference.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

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

} // namespace designer
