// The Run VB Script module's dialog: the script, whether to wait and the hold sound.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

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

} // namespace designer
