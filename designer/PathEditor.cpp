// The path editor of the module dialogs and the rules of the path text it writes.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <hvbase/Text.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvsText.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>

#include "DesignerText.h"
#include "ModuleDialogParts.h"

namespace designer {

namespace {

using hvcommon::hvstext::IFind;
using hvcommon::hvstext::IStartsWith;

// The first "[…]" at or after `from`, brackets included; every further "["
// before the closing "]" extends the match to the next "]". `end` is the
// position of the closing bracket, npos when nothing was found.
std::string Bracketed(const std::string& text, std::size_t from, std::size_t& end) {
    end = std::string::npos;
    const std::size_t l = text.find('[', from);
    if (l == std::string::npos) return {};
    std::size_t r = text.find(']', l + 1);
    if (r == std::string::npos) return {};
    for (std::size_t scan = l + 1;;) {
        const std::size_t b = text.find('[', scan);
        if (b == std::string::npos || b > r) break;
        scan = b + 1;
        const std::size_t further = text.find(']', r + 1);
        if (further == std::string::npos) break;
        r = further;
    }
    end = r;
    return text.substr(l, r - l + 1);
}

} // namespace

std::string cmbTrig2Act(const std::string& trigger) {
    const std::string head = hvbase::Lower(trigger).substr(0, 7);
    if (head.size() == 7 && head.compare(0, 6, "digit ") == 0) {
        const char k = head[6];
        if ((k >= '0' && k <= '9') || k == '#' || k == '*') return std::string(1, k);
    }
    for (const char* word : {"timeout", "success", "fail", "true", "false"})
        if (head == word) return word;
    if (head == "nonumbe") return "nonumbers";
    return trigger;
}

std::string SplitVariablePairs(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t ob = text.find('[', at);
        if (ob == std::string::npos) break;
        const std::size_t cb = text.find(']', ob + 1);
        if (cb == std::string::npos) break;
        const std::size_t oc = text.find('{', cb + 1);
        if (oc == std::string::npos) break;
        const std::size_t cc = text.find('}', oc + 1);
        if (cc == std::string::npos) break;
        out += kCrLf + text.substr(ob, cb - ob + 1) + text.substr(oc, cc - oc + 1);
        at = cc + 1;
    }
    return out;
}

std::string NormalisePathText(const std::string& typed) {
    struct Pending {
        std::string trig, verb, dest, ret, pairs;
    } p;
    std::vector<std::string> out;
    auto emitPath = [&] {
        if (p.trig.empty()) return;
        std::string line;
        if (p.verb == "return") {
            line = "on " + p.trig + " return";
            if (!p.ret.empty()) line += " " + p.ret;
        } else {
            if (p.dest.empty()) return;
            line = "on " + p.trig + " " + p.verb + " " + p.dest;
            if (!p.ret.empty()) line += " return " + p.ret;
        }
        if (!p.pairs.empty()) line += " rvset" + p.pairs;
        out.push_back(line);
    };
    // A continuation: "return [dest]", "rvset" pairs, or a pair line.
    auto examine = [&](const std::string& text) {
        std::string t = Trim(text);
        if (IStartsWith(t, "return")) {
            std::size_t end = 0;
            const std::string dest = Bracketed(t, 0, end);
            if (end != std::string::npos) {
                p.ret = dest;
                t = Trim(t.substr(end + 1));
            } else {
                t.clear();
            }
        }
        if (IStartsWith(t, "rvset")) {
            p.pairs = SplitVariablePairs(t.substr(5));
        } else if (const std::size_t b = t.find('['); b != std::string::npos && b < 2) {
            p.pairs += SplitVariablePairs(t);
        }
    };
    for (const std::string& line : SplitLines(typed)) {
        if (line.size() < 2 || std::tolower(static_cast<unsigned char>(line[0])) != 'o' ||
            std::tolower(static_cast<unsigned char>(line[1])) != 'n') {
            examine(line);
            continue;
        }
        emitPath();
        p = {};
        const std::size_t ob = line.find('{', 1);
        const std::size_t cb = ob == std::string::npos ? ob : line.find('}', ob + 1);
        if (cb == std::string::npos) continue; // no trigger: the path is dropped
        p.trig = line.substr(ob, cb - ob + 1);
        const std::size_t lb = line.find('[', cb + 1);
        const std::string between = line.substr(cb + 1, lb == std::string::npos ? std::string::npos : lb - cb - 1);
        p.verb = IFind(between, "gosub") != std::string::npos ? "gosub"
            : IFind(between, "return") != std::string::npos   ? "return"
                                                              : "goto";
        std::size_t end = 0;
        if (p.verb != "return") {
            p.dest = Bracketed(line, cb + 1, end);
            if (end != std::string::npos) examine(line.substr(end + 1));
            continue;
        }
        const std::size_t rv = IFind(line, "rvset");
        if (rv != std::string::npos && (lb == std::string::npos || lb > rv)) {
            p.pairs = SplitVariablePairs(line);
            continue;
        }
        p.ret = Bracketed(line, cb + 1, end);
        if (end != std::string::npos) examine(line.substr(end + 1));
    }
    emitPath();
    std::string text;
    for (const std::string& l : out) text += l + kCrLf;
    return text;
}

frmDbiPathsSet::frmDbiPathsSet(QWidget* parent) : QWidget(parent) {
    setObjectName("frmDbiPathsSet");
    txtPaths = new QPlainTextEdit(this);
    const QFont courier = Courier(-1);
    txtPaths->setFont(courier);
    txtPaths->setAccessibleName("Paths");
    cmbTrig = new QComboBox(this);
    cmbTrig->setEditable(true);
    cmbTrig->setInsertPolicy(QComboBox::NoInsert);
    cmbTrig->setToolTip("What triggers this path");
    cmbDest = new QComboBox(this);
    cmbDest->setEditable(true);
    cmbDest->setInsertPolicy(QComboBox::NoInsert);
    cmbDest->setToolTip("Destination module");
    txtTout = new QLineEdit(this);
    txtTout->setToolTip("Timeouit time in seconds");
    txtDestId = new QLineEdit("999999", this);
    txtDestId->setToolTip("The ID of the Voicemail Box");
    cmdAddPath = new QPushButton("+", this);
    cmdAddPath->setAccessibleName("Add path");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pathsLabel = new QLabel("&Paths :", this);
    pathsLabel->setBuddy(txtPaths);
    layout->addWidget(pathsLabel);
    layout->addWidget(txtPaths, 1);
    auto* row = new QHBoxLayout;
    auto label = [&](const char* text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        row->addWidget(l);
        row->addWidget(field, field == cmbDest ? 3 : field == cmbTrig ? 2 : 1);
    };
    label("&On :", cmbTrig);
    label("&Goto :", cmbDest);
    label("&Sec :", txtTout);
    label("&Box :", txtDestId);
    row->addWidget(cmdAddPath);
    layout->addLayout(row);
    connect(cmbDest, &QComboBox::activated, this, [this] { cmbDest_Click(); });
    connect(cmbTrig, &QComboBox::activated, this, [this] { cmbTrig_Click(); });
    connect(cmdAddPath, &QPushButton::clicked, this, [this] { cmdAddPath_Click(); });
    connect(txtTout, &QLineEdit::editingFinished, this, [this] { txtTout_LostFocus(); });
    connect(txtPaths, &QPlainTextEdit::textChanged, this, [this] {
        if (frmParentForm) frmParentForm->Changed();
    });
}

void frmDbiPathsSet::cmbDest_Click() { txtDestId->setEnabled(S(cmbDest->currentText()) == "Voicemail Box"); }

void frmDbiPathsSet::cmbTrig_Click() { txtTout->setEnabled(hvbase::Lower(S(cmbTrig->currentText())) == "timeout"); }

std::string frmDbiPathsSet::ComposedPath(bool report) {
    const std::string title = frmParentForm ? frmParentForm->main->AppTitle : std::string();
    const std::string dest = S(cmbDest->currentText());
    const std::string box = Trim(S(txtDestId->text()));
    if (dest.empty()) {
        if (report) {
            hvcommon::MsgBox("Please select destination module", hvcommon::vbInformation, title);
            cmbDest->setFocus();
        }
        return {};
    }
    if (dest == "Voicemail Box" && box.empty()) {
        if (report) {
            hvcommon::MsgBox("Please specify Voicemail Box Number", hvcommon::vbInformation, title);
            txtDestId->setFocus();
        }
        return {};
    }
    const std::string trig = StripCrLf(S(cmbTrig->currentText()));
    std::string line;
    if (hvbase::Lower(trig) == "timeout") {
        if (Trim(S(txtTout->text())).empty()) txtTout->setText("0");
        line = "on {timeout " + Trim(S(txtTout->text())) + "} ";
    } else {
        line = "on {" + cmbTrig2Act(trig) + "} ";
    }
    line += dest == "Voicemail Box" ? "goto [Voicemail Box " + box + "]" : "goto [" + StripCrLf(dest) + "]";
    return line;
}

void frmDbiPathsSet::cmdAddPath_Click() {
    const std::string line = ComposedPath(true);
    if (!line.empty()) SetPathText(PathText() + line + kCrLf);
}

void frmDbiPathsSet::txtTout_LostFocus() { txtTout->setText(Q(ClampNumericText(S(txtTout->text()), 0, 3600))); }

std::string frmDbiPathsSet::PathText() const { return WithCrLf(txtPaths->toPlainText()); }

void frmDbiPathsSet::SetPathText(const std::string& text) {
    // Shown with a line end after the last path, so that added lines start
    // on a line of their own.
    std::string shown = text;
    if (!shown.empty() && shown.back() != '\n') shown += kCrLf;
    txtPaths->setPlainText(Q(shown).replace("\r\n", "\n"));
}

} // namespace designer
