// The Record module's dialog: the file recorded into and the beep before it.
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

} // namespace designer
