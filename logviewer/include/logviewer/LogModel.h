#pragma once
// The calls of a result log (.hvl): one line a call, each a run of
// "[name]{value}" pairs. The file is mapped for reading and only its line
// starts are found when it opens; the columns of a row are worked out when a
// view asks for them, so a log of many calls opens at once.
#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace logviewer {

// A value as the engine writes it, its entities (&opensquarebracket;,
// &closesquarebracket;, &opencurlybracket;, &closecurlybracket;) turned back
// into the characters; a value of an older log, which has none, as it is.
std::string DecodeLogValue(std::string_view value);

// The longest value shown whole; a longer one is shown by its first
// kMaxShownValue characters followed by "...".
constexpr std::size_t kMaxShownValue = 1000;

// A value decoded as shown: cut after kMaxShownValue characters.
std::string ShownValue(std::string_view value);

// The value of the first pair of that name in the line: the text between
// the first "{" after "[name]" and the first "}" after it, decoded and cut
// as shown; empty when any of the three is missing.
std::string GetRvValueFromList(std::string_view name, std::string_view line);

// The pairs listed for a call: from the pair after the one of
// $RV_CIDNUMBER (or else $RV_CALLEDNUMBER, or else $RV_CIDNAME) to the end
// of the line or the first damaged pair, the values decoded, names and
// values cut as shown. Empty when none
// of the three names occurs.
std::vector<std::pair<std::string, std::string>> CallVariables(std::string_view line);

// Bytes of the log as shown: UTF-8 when they are valid UTF-8, else Latin-1.
QString ShowText(std::string_view bytes);

class LogModel : public QAbstractTableModel {
public:
    enum Column { kTime = 0, kCaller = 1, kDnis = 2 };

    LogModel() = default;
    ~LogModel() override;
    LogModel(const LogModel&) = delete;
    LogModel& operator=(const LogModel&) = delete;

    // Reads the file (for reading only); false when it cannot be read, and
    // the model keeps what it held.
    bool Load(const std::string& fsPath);

    // The most lines listed: a longer log shows its first kMaxRows lines.
    static constexpr std::size_t kMaxRows = 1000000;
    // The lines of the log beyond kMaxRows, not listed.
    std::size_t LinesLeftOut() const { return leftOut_; }

    std::string_view Line(int row) const;
    // A column's text of a row, as the list shows it.
    std::string Cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void Unmap();
    bool Intact() const;

    int fd_ = -1;
    const char* map_ = nullptr;
    std::size_t mapSize_ = 0;
    // The start of every kBlock-th line, the number of lines, and the line
    // asked for last with its start.
    static constexpr std::size_t kBlock = 64;
    std::vector<std::size_t> blocks_;
    std::size_t rows_ = 0;
    std::size_t leftOut_ = 0;
    mutable int lastRow_ = -1;
    mutable std::size_t lastStart_ = 0;
};

} // namespace logviewer
