// The Phone Message module's dialog: up to three contacts, each with its number, welcome sound, script and retries.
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
        form->addRow(RowLabel("Retries :", txtReplayCount[i], page), row);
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

} // namespace designer
