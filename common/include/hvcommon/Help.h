#pragma once
// The system's own manual: one HTML page per program in the program folder's
// help folder (help/engine.html, help/designer.html, ...), each help id of a
// window a section of its program's page (the anchor "help-<id>"). Help
// buttons, Help menus and F1 hand the page to the desktop's opener; where
// there is none, or it fails, the program's own help window shows the page
// at that section (HelpWindow.h).
#include <functional>
#include <string>

namespace hvcommon {

enum class HelpBook { Engine, Designer, VoicemailManager, NumberLoader, EmailSender, LogViewer };

// The page's file name ("designer.html").
std::string HelpPageName(HelpBook book);

// The address of the book's page at the section of `helpId` (0: the page's
// top): file:///<program folder>/help/designer.html#help-2010.
std::string HelpUrl(HelpBook book, int helpId = 0);

// Shows the book at that section. The opener is, in this order: the one a
// test set (SetHelpOpener); the program named by the environment variable
// HV_HELP_OPENER, given the address as its one argument; on a display,
// xdg-open when it is on the path, else Qt's desktop services. An opener
// that refuses the address, a program that does not start or ends with
// another status than 0, and a host without a display (the offscreen
// platform) bring up the program's own help window at the section instead;
// a program's end is awaited in the event loop.
void ShowHelp(HelpBook book, int helpId = 0);

// Where ShowHelp hands the address first (tests record it); false sends the
// page to the program's own help window. An empty function puts the default
// back.
using HelpOpener = std::function<bool(const std::string& url)>;
void SetHelpOpener(HelpOpener opener);

// The opener programs ShowHelp started that have not ended yet.
int HelpOpenersRunning();

} // namespace hvcommon
