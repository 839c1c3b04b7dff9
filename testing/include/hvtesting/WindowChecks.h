#pragma once
// Checks of windows as a user meets them: what a real file dialog lists, and
// the mnemonics (Alt+letter) that a window offers at one time.
#include <hvcommon/HvDialogs.h>

#include <string>
#include <vector>

class QWidget;

namespace hvtesting {

// Opens the Qt dialog of `request` (the widget form, offscreen), picks its
// filter number `filterIndex` (from 0) and waits, at most ten seconds, until
// its list of files (folders left out, sorted) is `expected`; returns the
// list it showed last.
// Fills `folder` (made when missing) with files of each kind a picker meets:
// a name without a dot ("notes"), a program without an extension ("runme",
// executable), "report.txt", "setup.exe" and a folder "sub"; returns the
// files' names, sorted.
std::vector<std::string> WriteMixedFiles(const std::string& folder);

std::vector<std::string> FileDialogList(const hvcommon::FileDialogRequest& request, int filterIndex,
                                        const std::vector<std::string>& expected);

// Every mnemonic that two controls of `window` offer at the same time, as
// "Alt+S: \"&Select\", \"Text to &speak :\"": the tabs of its tab widgets
// are visited one by one, and in each state the controls shown (labels,
// buttons, group boxes, tabs) are read. Empty when each letter names one
// control.
std::vector<std::string> MnemonicClashes(QWidget& window);

// The address the program's own help window shows (Help.h), "" while it is
// not shown; and that window closed, so that the next test sees it anew.
std::string HelpWindowShows();
void CloseHelpWindow();

} // namespace hvtesting
