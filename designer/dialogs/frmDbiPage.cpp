// The Pager Message module's dialog: the pager's number, the message and the lines used.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

frmDbiPage::frmDbiPage(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiPage", 2070, true) {
    QWidget* page = AddPage("Pager Details");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtTelephone = TextBox(page);
    txtMessage = TextBox(page);
    txtLinesUsed = TextBox(page);
    form->addRow(new QLabel("Numeric Pager Details", page));
    form->addRow(RowLabel("T&elephone :", txtTelephone, page), txtTelephone);
    form->addRow(RowLabel("&Message :", txtMessage, page), txtMessage);
    form->addRow(new QLabel("Line Selection ", page));
    auto* note = new QLabel("On which lines can the outgoing call be made. If outgoing call can be made on any line "
                            "then this text box can be left blank",
                            page);
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(RowLabel("&Lines Used :", txtLinesUsed, page), txtLinesUsed);
    Form_Load();
}

void frmDbiPage::LoadFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.PagerType = "RUN_PAGER_NUMERIC";
    txtTelephone->setText(Q(mod.PagerTelNbr));
    txtMessage->setText(Q(mod.PagerMessage));
    txtLinesUsed->setText(Q(mod.PagerLineSelection));
}

void frmDbiPage::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.PagerType = "RUN_PAGER_NUMERIC";
    mod.PagerTelNbr = StripCrLf(S(txtTelephone->text()));
    mod.PagerMessage = StripCrLf(S(txtMessage->text()));
    mod.PagerLineSelection = StripCrLf(S(txtLinesUsed->text()));
}

} // namespace designer
