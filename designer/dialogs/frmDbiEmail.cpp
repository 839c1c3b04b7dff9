// The Send Email module's dialog: the message, its addresses, and the two ways of sending it.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <hvbase/Text.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <optional>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

std::optional<long> RoundedNumber(const std::string& text, long minimum, long maximum) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v); // the default rounding: halves to the even neighbour
    if (r < static_cast<double>(minimum) || r > static_cast<double>(maximum)) return std::nullopt;
    return static_cast<long>(r);
}

frmDbiEmail::frmDbiEmail(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiEmail", 2080, true) {
    QWidget* page = AddPage("Email");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtSoundFile[0] = TextBox(page);
    txtSoundFile[1] = TextBox(page);
    txtMessage = new QPlainTextEdit(page);
    txtMessage->setTabChangesFocus(true);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    txtSoundFile[3] = TextBox(page);
    auto* select = new QPushButton("&Select", page);
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { Command1_Click(); });
    chkDelAfterSend = new QCheckBox("&Delete attachment after sending", page);
    form->addRow(RowLabel("T&o :", txtSoundFile[0], page), txtSoundFile[0]);
    form->addRow(RowLabel("S&ubject :", txtSoundFile[1], page), txtSoundFile[1]);
    form->addRow(RowLabel("&Message :", txtMessage, page), txtMessage);
    auto* attach = new QHBoxLayout;
    attach->addWidget(txtSoundFile[3], 1);
    attach->addWidget(select);
    form->addRow(RowLabel("&Attachment :", txtSoundFile[3], page), attach);
    form->addRow(chkDelAfterSend);

    QWidget* misc = AddPage("Misc");
    auto* miscForm = static_cast<QFormLayout*>(misc->layout());
    auto box = [&](QWidget* p, QFormLayout* f, const char* label) {
        QLineEdit* e = TextBox(p);
        f->addRow(RowLabel(label, e, p), e);
        return e;
    };
    txtReturnAddress = box(misc, miscForm, "&Return email :");
    txtReturnName = box(misc, miscForm, "Senders &name :");
    txtCc = box(misc, miscForm, "&CC :");
    txtBcc = box(misc, miscForm, "&BCC :");
    txtSendRetries = box(misc, miscForm, "Send re&tries :");
    txtSendRetriesDelay = box(misc, miscForm, "Retry de&lay :");
    miscForm->addRow(new QLabel("(delay between retries - in minutes)", misc));

    for (int method = 1; method <= 2; ++method) {
        QWidget* mp = AddPage(method == 1 ? "Send Method 1" : "Send Method 2");
        tbsOptions->setTabToolTip(method + 1,
                                  method == 1 ? "Method used to send email" : "Alternate method to send email");
        auto* mf = static_cast<QFormLayout*>(mp->layout());
        const auto k = static_cast<std::size_t>(method);
        const std::size_t mapi = (k - 1) * 2;
        optEmailMechanism[mapi] = new QRadioButton(
            "Use Simple MAPI to forward messages using locally installed email software (eg: Eudora, Outlook)", mp);
        optEmailMechanism[mapi]->setToolTip("Outlook Express cannot be used with this option.");
        optEmailMechanism[mapi + 1] = new QRadioButton("Use SMTP to forward email direct to mail server.", mp);
        for (std::size_t o = mapi; o <= mapi + 1; ++o) {
            mf->addRow(optEmailMechanism[o]);
            connect(optEmailMechanism[o], &QRadioButton::clicked, this, [this, o] {
                optEmailMechanism_Click(static_cast<int>(o));
                Changed();
            });
        }
        txtSmtpServer[k] = TextBox(mp);
        txtSmtpPort[k] = TextBox(mp);
        chkUseAutentication[k] = new QCheckBox("Use autherntication for SMTP connection", mp);
        connect(chkUseAutentication[k], &QCheckBox::clicked, this, [this, method] {
            chkUseAutentication_Click(method);
            Changed();
        });
        txtSmtpLogin[k] = TextBox(mp);
        txtSmtpLogin[k]->setAccessibleName("Login");
        txtSmtpPassword[k] = TextBox(mp);
        txtSmtpPassword[k]->setEchoMode(QLineEdit::Password);
        txtSmtpPassword[k]->setAccessibleName("Password");
        QLabel* server = RowLabel("SMTP &server :", txtSmtpServer[k], mp);
        QLabel* port = RowLabel("SMTP &port :", txtSmtpPort[k], mp);
        auto* note = new QLabel("(leave blank or 0 to use default port)", mp);
        lblLogin[k] = RowLabel("Lo&gin / Password :", txtSmtpLogin[k], mp);
        methodLabels[k] = {server, port, note, lblLogin[k]};
        mf->addRow(server, txtSmtpServer[k]);
        auto* portRow = new QHBoxLayout;
        portRow->addWidget(txtSmtpPort[k]);
        portRow->addWidget(note);
        mf->addRow(port, portRow);
        mf->addRow(chkUseAutentication[k]);
        auto* login = new QHBoxLayout;
        login->addWidget(txtSmtpLogin[k]);
        login->addWidget(txtSmtpPassword[k]);
        mf->addRow(lblLogin[k], login);
    }
    for (QCheckBox* c : {chkDelAfterSend}) connect(c, &QCheckBox::clicked, this, [this] { Changed(); });
    Form_Load();
}

void frmDbiEmail::Command1_Click() {
    const std::string chosen = SelectFile_Any(S(txtSoundFile[3]->text()));
    if (!chosen.empty()) txtSoundFile[3]->setText(Q(chosen));
}

void frmDbiEmail::chkUseAutentication_Click(int method) {
    const auto k = static_cast<std::size_t>(method);
    const bool on = chkUseAutentication[k]->checkState() != Qt::Unchecked;
    txtSmtpLogin[k]->setEnabled(on);
    txtSmtpPassword[k]->setEnabled(on);
    lblLogin[k]->setEnabled(on);
}

void frmDbiEmail::optEmailMechanism_Click(int index) {
    const auto o = static_cast<std::size_t>(index);
    optEmailMechanism[o]->setChecked(true);
    const std::size_t k = o < 2 ? 1 : 2;
    const bool smtp = o % 2 == 1;
    txtSmtpServer[k]->setEnabled(smtp);
    txtSmtpPort[k]->setEnabled(smtp);
    chkUseAutentication[k]->setEnabled(smtp);
    // Method 1: SMTP's login follows its check box, MAPI's is off. Method 2:
    // SMTP's login is on, MAPI's follows its check box.
    const bool follows = k == 1 ? smtp : !smtp;
    if (follows) {
        chkUseAutentication_Click(static_cast<int>(k));
    } else {
        txtSmtpLogin[k]->setEnabled(smtp);
        txtSmtpPassword[k]->setEnabled(smtp);
    }
    for (QLabel* l : methodLabels[k]) l->setEnabled(smtp);
}

void frmDbiEmail::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile[0]->setText(Q(mod.strEmailAddrTo));
    txtSoundFile[1]->setText(Q(mod.strEmailSubject));
    txtMessage->setPlainText(Q(mod.strEmailMessageText).replace("\r\n", "\n"));
    txtSoundFile[3]->setText(Q(mod.strEmailAttachmentFileName));
    chkDelAfterSend->setChecked(mod.iEmailAttachmentDeleteAfterSend != 0);
    txtReturnAddress->setText(Q(mod.strEmailReturnAddress));
    txtReturnName->setText(Q(mod.strEmailReturnName));
    txtCc->setText(Q(mod.strEmailCC));
    txtBcc->setText(Q(mod.strEmailBCC));
    txtSendRetries->setText(QString::number(mod.lEmailSendRetries));
    txtSendRetriesDelay->setText(QString::number(mod.lEmailRetriesDelay));
    const std::string* methods[] = {nullptr, &mod.strEmailSendMethod_1, &mod.strEmailSendMethod_2};
    const std::string* servers[] = {nullptr, &mod.strEmailSmtpServ_1, &mod.strEmailSmtpServ_2};
    const std::int32_t ports[] = {0, mod.lEmailSmtpPort_1, mod.lEmailSmtpPort_2};
    const std::int16_t auths[] = {0, mod.iEmailSmtpUseAuth_1, mod.iEmailSmtpUseAuth_2};
    const std::string* users[] = {nullptr, &mod.strEmailSmtpAuthUser_1, &mod.strEmailSmtpAuthUser_2};
    const std::string* passwords[] = {nullptr, &mod.strEmailSmtpAuthPassword_1, &mod.strEmailSmtpAuthPassword_2};
    for (std::size_t k = 1; k <= 2; ++k) {
        optEmailMechanism_Click(static_cast<int>((k - 1) * 2 + (hvbase::Lower(*methods[k]) == "mapi" ? 0 : 1)));
        txtSmtpServer[k]->setText(Q(*servers[k]));
        txtSmtpPort[k]->setText(ports[k] == 0 ? QString() : QString::number(ports[k]));
        chkUseAutentication[k]->setCheckState(auths[k] == 0       ? Qt::Unchecked
                                                  : auths[k] == 2 ? Qt::PartiallyChecked
                                                                  : Qt::Checked);
        chkUseAutentication_Click(static_cast<int>(k));
        txtSmtpLogin[k]->setText(Q(*users[k]));
        txtSmtpPassword[k]->setText(Q(*passwords[k]));
    }
}

void frmDbiEmail::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    auto text = [](QLineEdit* box) { return Trim(StripCrLf(S(box->text()))); };
    mod.strEmailAddrTo = text(txtSoundFile[0]);
    mod.strEmailSubject = text(txtSoundFile[1]);
    // The message keeps its line breaks: the file holds it over several lines.
    mod.strEmailMessageText = Trim(WithCrLf(txtMessage->toPlainText()));
    mod.strEmailAttachmentFileName = text(txtSoundFile[3]);
    mod.iEmailAttachmentDeleteAfterSend = chkDelAfterSend->isChecked() ? 1 : 0;
    mod.strEmailReturnAddress = text(txtReturnAddress);
    mod.strEmailReturnName = text(txtReturnName);
    mod.strEmailCC = text(txtCc);
    mod.strEmailBCC = text(txtBcc);
    constexpr long kMin = -2147483647L - 1, kMax = 2147483647L;
    if (auto v = RoundedNumber(S(txtSendRetries->text()), kMin, kMax))
        mod.lEmailSendRetries = static_cast<std::int32_t>(*v);
    if (auto v = RoundedNumber(S(txtSendRetriesDelay->text()), kMin, kMax))
        mod.lEmailRetriesDelay = static_cast<std::int32_t>(*v);
    auto port = [&](QLineEdit* box, std::int32_t& field) {
        if (Trim(S(box->text())).empty())
            field = 0;
        else if (auto v = RoundedNumber(S(box->text()), kMin, kMax))
            field = static_cast<std::int32_t>(*v);
    };
    auto auth = [](QCheckBox* c) -> std::int16_t {
        return c->checkState() == Qt::Unchecked ? 0 : c->checkState() == Qt::PartiallyChecked ? 2 : 1;
    };
    mod.strEmailSendMethod_1 = optEmailMechanism[0]->isChecked() ? "MAPI" : "SMTP";
    mod.strEmailSmtpServ_1 = text(txtSmtpServer[1]);
    port(txtSmtpPort[1], mod.lEmailSmtpPort_1);
    mod.iEmailSmtpUseAuth_1 = auth(chkUseAutentication[1]);
    mod.strEmailSmtpAuthUser_1 = text(txtSmtpLogin[1]);
    mod.strEmailSmtpAuthPassword_1 = text(txtSmtpPassword[1]);
    mod.strEmailSendMethod_2 = optEmailMechanism[2]->isChecked() ? "MAPI" : "SMTP";
    mod.strEmailSmtpServ_2 = text(txtSmtpServer[2]);
    port(txtSmtpPort[2], mod.lEmailSmtpPort_2);
    mod.iEmailSmtpUseAuth_2 = auth(chkUseAutentication[2]);
    mod.strEmailSmtpAuthUser_2 = text(txtSmtpLogin[2]);
    mod.strEmailSmtpAuthPassword_2 = text(txtSmtpPassword[2]);
}

} // namespace designer
