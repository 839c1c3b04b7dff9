// The Database Query module's dialog: the database, its connect text, the query and the sound played meanwhile.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

frmDbiDbQuery::frmDbiDbQuery(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiDbQuery", 2090, true) {
    setSizeGripEnabled(true);
    QWidget* page = AddPage("Database Query");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtDatabase = TextBox(page);
    txtConnect = TextBox(page);
    txtSql = new QPlainTextEdit(page);
    txtSql->setTabChangesFocus(true);
    for (QWidget* w :
         {static_cast<QWidget*>(txtDatabase), static_cast<QWidget*>(txtConnect), static_cast<QWidget*>(txtSql)})
        w->setFont(Courier());
    connect(txtSql, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    auto* select = new QPushButton("S&elect ", page);
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { cmdDbaseSelect_Click(); });
    form->addRow(RowLabel("&Database or ODBC Data Source :", txtDatabase, page));
    auto* row = new QHBoxLayout;
    row->addWidget(txtDatabase, 1);
    row->addWidget(select);
    form->addRow(row);
    form->addRow(RowLabel("C&onnect String :", txtConnect, page));
    form->addRow(txtConnect);
    form->addRow(RowLabel("S&QL Query :", txtSql, page));
    form->addRow(txtSql);
    // The hold sound, on the same tab as the query it plays for.
    txtSoundFile = TextBox(page);
    QWidget* sound = SoundButtons(page, txtSoundFile);
    form->addRow(RowLabel("Play &file details :", txtSoundFile, page));
    form->addRow(sound);
    form->addRow(new QLabel("This sound file will play in a loop until the database query completes", page));
    Form_Load();
}

void frmDbiDbQuery::cmdDbaseSelect_Click() {
    const std::string chosen = SelectFile_Database(S(txtDatabase->text()));
    if (!chosen.empty()) txtDatabase->setText(Q(chosen));
}

void frmDbiDbQuery::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile->setText(Q(mod.strPlayFile[1]));
    txtDatabase->setText(Q(mod.DbDatabase));
    txtConnect->setText(Q(mod.DbConnectString));
    txtSql->setPlainText(Q(mod.DbSql));
}

void frmDbiDbQuery::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    const std::string sql = StripCrLf(WithCrLf(txtSql->toPlainText()));
    if (Q(sql) != txtSql->toPlainText()) txtSql->setPlainText(Q(sql));
    mod.DbDatabase = StripCrLf(S(txtDatabase->text()));
    mod.DbConnectString = StripCrLf(S(txtConnect->text()));
    mod.DbSql = sql;
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile->text()));
}

} // namespace designer
