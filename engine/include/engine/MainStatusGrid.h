#pragma once
// The texts and column widths of the main window's line grid, which the
// engine's logic reads and writes whether or not the window is shown. A cell
// outside the rows and the three columns reads as "" and is never written.
// The window's view listens through onChanged: (row, col) for one cell,
// (-1, col) for a column's width, (-1, -1) for the rows.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class MainStatusGrid {
public:
    MainStatusGrid() : rows_(1) {}
    int Rows() const { return static_cast<int>(rows_.size()); }
    void SetRows(int n) {
        rows_.resize(static_cast<size_t>(n < 1 ? 1 : n));
        if (onChanged) onChanged(-1, -1);
    }
    std::string TextMatrix(int row, int col) const {
        if (row < 0 || row >= Rows() || col < 0 || col > 2) return "";
        return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    void SetTextMatrix(int row, int col, const std::string& text) {
        if (row < 0 || row >= Rows() || col < 0 || col > 2) return;
        rows_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
        if (onChanged) onChanged(row, col);
    }
    int ColWidth(int col) const { return col >= 0 && col < 3 ? widths_[static_cast<size_t>(col)] : 0; }
    void SetColWidth(int col, int width) {
        if (col < 0 || col >= 3) return;
        widths_[static_cast<size_t>(col)] = width;
        if (onChanged) onChanged(-1, col);
    }
    int Row = 0; // current cell
    int Col = 0;
    int Height = 1240; // twips
    int Top = 960;
    int Left = 120;
    int Width = 6615;
    std::function<void(int row, int col)> onChanged;

private:
    std::vector<std::array<std::string, 3>> rows_;
    std::array<int, 3> widths_{3000, 20000, 0};
};

} // namespace engine
