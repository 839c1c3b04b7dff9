// The DDE module's dialog: a command or a poke, its topic and item.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <hvbase/Text.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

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
    optDdeType_Click(hvbase::Lower(mod.strDdeType) == "execute" ? 0 : 1);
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

} // namespace designer
