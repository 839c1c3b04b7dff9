#pragma once
// The system's own manual: one HTML page per program in the program folder's
// help folder (help/engine.html, help/designer.html, ...), each help id of a
// window a section of its program's page (the anchor "help-<id>"). Help
// buttons, Help menus and F1 hand the page to the desktop's opener.
#include <functional>
#include <string>

namespace hvcommon {

enum class HelpBook { Engine, Designer, VoicemailManager, NumberLoader, EmailSender, LogViewer };

// The page's file name ("designer.html").
std::string HelpPageName(HelpBook book);

// The address of the book's page at the section of `helpId` (0: the page's
// top): file:///<program folder>/help/designer.html#help-2010.
std::string HelpUrl(HelpBook book, int helpId = 0);

// Opens the book at that section; false when the opener refused it.
bool ShowHelp(HelpBook book, int helpId = 0);

// Where ShowHelp hands the address (Qt's desktop services, which start the
// desktop's opener); tests record it. An empty function puts the default back.
using HelpOpener = std::function<bool(const std::string& url)>;
void SetHelpOpener(HelpOpener opener);

} // namespace hvcommon
