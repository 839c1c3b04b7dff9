#pragma once
// What the files of the module dialogs share: the row label and the fixed
// font the pages are built with, the text helpers of their fields and the
// folder of the dialog's script.
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace designer {

class ModuleDialog;

// The label of a form row, its buddy the field.
QLabel* RowLabel(const char* text, QWidget* field, QWidget* page);
// The fixed-width face of the script and path texts; -1 keeps the default size.
QFont Courier(int pointSize = 8);
// Blanks and tabs removed at both ends.
std::string Trim(const std::string& s);
// A script text as the box shows it: blanks at both ends and blank lines at
// its start removed.
std::string ScriptForBox(std::string text);
// The lines of a text (LF or CR LF ends); a last line without an end counts
// when it is not empty.
std::vector<std::string> SplitLines(const std::string& text);
// A box's text with CR LF line ends, as the module record holds it.
std::string WithCrLf(const QString& text);
// The folder of the dialog's script, with its last separator; "" when the
// dialog has no script.
std::string ScriptFolder(ModuleDialog* dlg);
// A number box's value as the record holds it: held to min..max; a text that
// is no number (an "RV" text included) gives the minimum.
std::int16_t BoxNumber(QLineEdit* box, int minimum, int maximum);

} // namespace designer
