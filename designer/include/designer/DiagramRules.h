#pragma once
// The designer's rules that need no window: box heights, the titles of new
// and pasted modules, the texts and icons of each module type, the trigger
// lists of the module dialogs, the destinations of a module's path lines and
// the recent-file list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// The sixteen palette tools, button 1 to 16: the arrow, then the module
// types of the palette (hvcommon/ModuleTypes.h).
extern const std::array<const char*, 16> kPaletteKeys;

// A height snapped to the short or the long box: below the midpoint short,
// else long (the midpoint itself is long).
double SnapBoxHeight(double height, double shortHeight, double longHeight);

// The title of a module pasted as module n from a copy titled t: a suffix
// "_…" within the last four characters is replaced, otherwise "_" + n is
// appended.
std::string PasteTitle(const std::string& copiedTitle, std::int16_t moduleIdx);

// A title typed in place: blanks around it removed and [ ] { } < > taken out.
std::string CleanTitle(const std::string& typed);

std::string ModuleDefaultDescription(const std::string& typeName);
std::int16_t ModuleTypeIconIndex(const std::string& typeName);
// The short label of a type's picture: the table's, or for a name of no
// type the initials of its words (at most three).
std::string ModuleTypeLabel(const std::string& typeName);
// The trigger items of a module type's path editor, in order; empty for a
// type without a path editor.
std::vector<std::string> TriggerListByType(const std::string& typeName);

// The destination of each path line of a path text, in order: the text
// between the first "[" after the trigger's "}" and the next "]", when that
// "[" stands on the trigger's line. Lines without one give nothing.
std::vector<std::string> PathDestinations(const std::string& pathText);

// Moves the path to the top of the nine recent files (exact comparison);
// when it was not listed the ninth falls off.
void PushRecentFile(std::array<std::string, 9>& recent, const std::string& path);

// Every CR LF becomes one blank; the text after each break is cut to 20000
// characters.
std::string JoinLinesWithBlanks(std::string text);
// Every CR and every LF becomes one blank.
std::string StripCrLf(std::string text);

} // namespace designer

#include <hvcommon/modHvsStore.h>

namespace designer {

// Renames a module: the start module follows, and every "[old]" in the path
// texts of the script's modules becomes "[new]".
void RenameModuleTitle(hvcommon::DesignerScriptStore& store, const std::string& oldTitle, const std::string& newTitle,
                       std::int16_t moduleIdx, std::int16_t hvsIdx);

// The seconds of a timeout path command as typed (a number, a result
// variable, blanks and all, as the engine reads them): only the braces and
// line breaks that would end the path line early are taken out; an empty
// answer is "0".
std::string TimeoutSecondsText(const std::string& typed);

// The check of a numeric text box: a text holding "RV" is kept as it is;
// otherwise the 16-bit number of the trimmed text, held to min..max; a text
// that is no 16-bit number gives the minimum. The result as text.
std::string ClampNumericText(const std::string& text, int minimum, int maximum);

} // namespace designer
