// The Get Numbers module's dialog: the prompts, the length of the number, its confirmation and its checking script.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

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

} // namespace designer
