// The Play module's dialog: the sound file or the text to speak, and its replays.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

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
    auto* l2 = new QLabel("Text to speak :", page);
    l2->setBuddy(txtSoundFile1);
    form->addRow(l2, txtSoundFile1);
    AddReplayRows(page, form, txtReplayCount, txtPauseTime);
    Form_Load();
}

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

} // namespace designer
