// What the files of the module dialogs share.
#include "ModuleDialogParts.h"

#include <designer/DiagramRules.h>
#include <designer/ModuleDialogs.h>
#include <designer/frmMain.h>

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "DesignerText.h"

namespace designer {

QLabel* RowLabel(const char* text, QWidget* field, QWidget* page) {
    auto* l = new QLabel(text, page);
    l->setBuddy(field);
    l->setWordWrap(true);
    return l;
}

QFont Courier(int pointSize) {
    QFont courier("Courier New", pointSize);
    courier.setStyleHint(QFont::Monospace);
    return courier;
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::string ScriptForBox(std::string text) {
    text = Trim(text);
    while (text.size() >= 2 && text.compare(0, 2, kCrLf) == 0) text = Trim(text.substr(2, 100000));
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string WithCrLf(const QString& text) { return S(QString(text).replace("\r\n", "\n").replace("\n", "\r\n")); }

std::string ScriptFolder(ModuleDialog* dlg) {
    if (dlg->iLocalHvsIdx <= 0) return {};
    const std::string& path = dlg->main->store.Hvs(dlg->iLocalHvsIdx).sPath;
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::int16_t BoxNumber(QLineEdit* box, int minimum, int maximum) {
    const std::string t = ClampNumericText(S(box->text()), minimum, maximum);
    try {
        const int v = std::stoi(t);
        return static_cast<std::int16_t>(std::clamp(v, minimum, maximum));
    } catch (const std::exception&) {
        return static_cast<std::int16_t>(minimum);
    }
}

} // namespace designer
