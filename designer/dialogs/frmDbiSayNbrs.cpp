// The Say Numbers module's dialog: the number, how it is spoken (the number library's say-as types) and the sounds around it.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HvPaths.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <fstream>
#include <sstream>
#include <utility>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

std::vector<std::pair<std::string, std::string>> SayNumberTypes(const std::string& libraryText) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        std::string line;
        for (char c : libraryText) {
            if (c == '\n') {
                all.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        if (!line.empty()) all.push_back(line);
        return all;
    }();
    auto from9 = [](const std::string& l) { return l.size() < 9 ? std::string() : l.substr(8, 50); };
    for (std::size_t i = 0; i < lines.size() && out.size() < 101; ++i) {
        if (lines[i].compare(0, 4, "'###") != 0) continue;
        // A block cut short by the end of the file still names its type.
        const std::string name = i + 1 < lines.size() ? from9(lines[i + 1]) : std::string();
        const std::string description = i + 3 < lines.size() ? from9(lines[i + 3]) : std::string();
        if (i + 1 < lines.size()) out.emplace_back(name, description);
        i += 5;
    }
    return out;
}

frmDbiSayNbrs::frmDbiSayNbrs(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiSayNbrs", 2040, true) {
    QWidget* page = AddPage("Say Numbers");
    auto* form = static_cast<QFormLayout*>(page->layout());
    auto soundRow = [&](const char* caption, QLineEdit*& box) {
        box = TextBox(page);
        QWidget* row = SoundButtons(page, box);
        auto* l = new QLabel(caption, page);
        l->setBuddy(box);
        form->addRow(l);
        form->addRow(row);
    };
    soundRow("Play &before saying the number :", txtSoundFile1);
    txtSoundFile2 = TextBox(page);
    lblNumber = new QLabel("&Number to say :", page);
    lblNumber->setBuddy(txtSoundFile2);
    cmbSayNbrType = new QComboBox(page);
    cmbSayNbrType->setAccessibleName("Say number as");
    auto* l2 = new QLabel("Say number &as :", page);
    l2->setBuddy(cmbSayNbrType);
    form->addRow(lblNumber);
    auto* row = new QHBoxLayout;
    row->addWidget(txtSoundFile2, 1);
    row->addWidget(l2);
    row->addWidget(cmbSayNbrType, 1);
    form->addRow(row);
    soundRow("Play a&fter saying the number :", txtSoundFile3);
    AddReplayRows(page, form, txtReplayCount, txtPauseTime);
    connect(cmbSayNbrType, &QComboBox::currentIndexChanged, this, [this] { cmbSayNbrType_Click(); });
    Form_Load();
}

void frmDbiSayNbrs::cmbSayNbrType_Click() {
    const int i = cmbSayNbrType->currentIndex();
    if (i >= 0 && i < static_cast<int>(types.size())) lblNumber->setText(Q(types[static_cast<std::size_t>(i)].second));
    Changed();
}

bool frmDbiSayNbrs::SelectType(const std::string& name) {
    // The last entry of that name wins.
    for (int i = cmbSayNbrType->count() - 1; i >= 0; --i) {
        if (S(cmbSayNbrType->itemText(i)) == name) {
            cmbSayNbrType->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void frmDbiSayNbrs::LoadFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtSoundFile1->setText(Q(mod.strPlayFile[1]));
    txtSoundFile2->setText(Q(mod.strPlayFile[2]));
    txtSoundFile3->setText(Q(mod.strPlayFile[3]));
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
    std::string library;
    {
        std::ifstream in(
            hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), "system\\vbs\\lib_num2wav.vbs")),
            std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        library = text.str();
    }
    types = SayNumberTypes(library);
    cmbSayNbrType->clear();
    for (const auto& t : types) cmbSayNbrType->addItem(Q(t.first));
    cmbSayNbrType->setCurrentIndex(-1);
    if (!SelectType(mod.SayNbrType)) {
        mod.SayNbrType = hvcommon::SayNbrTypeName(mod.SayNbrType);
        if (!SelectType(mod.SayNbrType)) cmbSayNbrType->setCurrentIndex(-1);
    }
}

void frmDbiSayNbrs::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.strPlayFile[1] = StripCrLf(S(txtSoundFile1->text()));
    mod.strPlayFile[2] = StripCrLf(S(txtSoundFile2->text()));
    mod.strPlayFile[3] = StripCrLf(S(txtSoundFile3->text()));
    mod.SayNbrType = cmbSayNbrType->currentIndex() >= 0 ? S(cmbSayNbrType->currentText()) : std::string();
    mod.ReplayCount = BoxNumber(txtReplayCount, 0, 20);
    mod.ReplayPause = BoxNumber(txtPauseTime, 0, 60);
    txtReplayCount->setText(QString::number(mod.ReplayCount));
    txtPauseTime->setText(QString::number(mod.ReplayPause));
}

} // namespace designer
