// The Run Program module's dialog: the program, its window, whether to wait, and the sound played meanwhile.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

frmDbiRun::frmDbiRun(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiRun", 2100, true) {
    QWidget* page = AddPage("Run Program");
    auto* form = static_cast<QFormLayout*>(page->layout());
    const QFont courier = Courier(-1);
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

} // namespace designer
