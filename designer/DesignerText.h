#pragma once
// The designer's texts between the script store (Latin-1 bytes) and Qt.
#include <QString>
#include <string>

namespace designer {

inline QString Q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toLatin1().toStdString(); }

// A script file's line end.
inline constexpr const char* kCrLf = "\r\n";

} // namespace designer
