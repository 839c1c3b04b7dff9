// The Evaluate module's dialog: the expression and the result variable it sets.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

frmDbiEvalExpr::frmDbiEvalExpr(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiEvalExpr", 2110, true) {
    QWidget* page = AddPage("Evaluate Expression");
    auto* form = static_cast<QFormLayout*>(page->layout());
    const QFont courier = Courier(-1);
    txtSoundFile = new QPlainTextEdit(page);
    txtSoundFile->setFont(courier);
    txtSoundFile->setTabChangesFocus(true);
    connect(txtSoundFile, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    form->addRow(RowLabel("&Expression to Evaluate :", txtSoundFile, page));
    form->addRow(txtSoundFile);
    txtNewRV = TextBox(page);
    txtNewRV->setFont(courier);
    txtNewRV->setToolTip("Result Variable name");
    chkStoreRVinGlobal = new QCheckBox("Make RV &Global :", page);
    chkStoreRVinLog = new QCheckBox("&Store results in log file", page);
    // Every control counts as a change, so that closing asks before an edit is lost.
    for (QCheckBox* c : {chkStoreRVinGlobal, chkStoreRVinLog})
        connect(c, &QCheckBox::clicked, this, [this] { Changed(); });
    auto* row = new QHBoxLayout;
    row->addWidget(RowLabel("Assign result to the following &Result Variable :", txtNewRV, page), 1);
    row->addWidget(chkStoreRVinGlobal);
    form->addRow(row);
    form->addRow(txtNewRV);
    form->addRow(chkStoreRVinLog);
    Form_Load();
}

void frmDbiEvalExpr::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile->setPlainText(Q(mod.strPlayFile[1]));
    txtNewRV->setText(Q(mod.ExprNewRV));
    chkStoreRVinLog->setChecked(mod.ExprStoreRV != 0);
    chkStoreRVinGlobal->setChecked(mod.ExprStoreInGlobalRV != 0);
}

void frmDbiEvalExpr::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    // The expression is one line of the file: its line breaks are taken out.
    const std::string typed = WithCrLf(txtSoundFile->toPlainText());
    std::string joined = typed;
    if (const std::size_t first = typed.find(kCrLf); first != std::string::npos) {
        std::string rest = typed.substr(first + 2, 30000);
        for (std::size_t at = rest.find(kCrLf); at != std::string::npos; at = rest.find(kCrLf, at)) rest.erase(at, 2);
        joined = typed.substr(0, first) + rest;
    }
    joined = StripCrLf(joined);
    if (joined != typed) txtSoundFile->setPlainText(Q(joined));
    mod.strPlayFile[1] = joined;
    mod.ExprNewRV = Trim(StripCrLf(S(txtNewRV->text())));
    mod.ExprStoreRV = chkStoreRVinLog->isChecked() ? 1 : 0;
    mod.ExprStoreInGlobalRV = chkStoreRVinGlobal->isChecked() ? 1 : 0;
}

} // namespace designer
