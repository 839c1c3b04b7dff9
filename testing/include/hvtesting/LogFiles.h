#pragma once
// Reading the log files that programs write. The readers take what is there
// at the moment of the call, after the trace logs of the calling process have
// written out what they hold; they never wait for a line to appear.
#include <string>
#include <vector>

namespace hvtesting {

// All lines of a file without their line ends (CR LF or LF); none when the
// file is missing.
std::vector<std::string> ReadLines(const std::string& fsPath);

// The daily trace file of a date: the log folder, then the month and day as
// two digits each, then the suffix ("0315hvm.txt"). An empty log folder is
// the program folder's log folder.
std::string TraceFilePath(double vbDate, const std::string& suffix = "hvm.txt", const std::string& logFolder = "");

// The lines of that day's trace file.
std::vector<std::string> ReadTraceLog(double vbDate, const std::string& suffix = "hvm.txt",
                                      const std::string& logFolder = "");

// The lines of today's trace file, or of yesterday's when today's has none
// (a run that crossed midnight).
std::vector<std::string> ReadRecentTraceLog(const std::string& suffix = "hvm.txt");

// The index of the first line at or after `from` that holds the text, or -1.
long IndexOfLine(const std::vector<std::string>& lines, const std::string& text, long from = 0);

// Waits, in real time, until another program's recent trace log holds the
// text at or after line `from` (polling every 20 ms, at most `seconds`); its
// index, or -1. Only for logs of other processes: a test of this process
// runs its own event loop on the switch's time instead.
long WaitForTraceLine(const std::string& text, int seconds, long from = 0, const std::string& suffix = "hvm.txt");

// The lines that contain a text.
std::vector<std::string> FindLines(const std::vector<std::string>& lines, const std::string& text);
std::vector<std::string> FindLinesInFile(const std::string& fsPath, const std::string& text);

// The whole number written right after the first "lead" in the lines (an
// error line's "on line 123"); -1 when no line has lead followed by a digit.
int NumberAfter(const std::vector<std::string>& lines, const std::string& lead);

} // namespace hvtesting
