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

// The lines that contain a text.
std::vector<std::string> FindLines(const std::vector<std::string>& lines, const std::string& text);
std::vector<std::string> FindLinesInFile(const std::string& fsPath, const std::string& text);

// The whole number written right after the first "lead" in the lines (an
// error line's "on line 123"); -1 when no line has lead followed by a digit.
int NumberAfter(const std::vector<std::string>& lines, const std::string& lead);

} // namespace hvtesting
