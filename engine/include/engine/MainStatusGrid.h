#pragma once
// The texts and column widths of the main window's line grid, which the
// engine's logic reads and writes whether or not the window is shown.
#include <array>
#include <string>
#include <vector>

class MainStatusGrid {
public:
    MainStatusGrid() : rows_(1) {}
    int Rows() const { return static_cast<int>(rows_.size()); }
    void SetRows(int n) { rows_.resize(static_cast<size_t>(n < 1 ? 1 : n)); }
    std::string TextMatrix(int row, int col) const {
        if (row < 0 || row >= Rows() || col < 0 || col > 2) return "";
        return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    void SetTextMatrix(int row, int col, const std::string& text) {
        if (row < 0 || row >= Rows() || col < 0 || col > 2) return;
        rows_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
    }
    int ColWidth(int col) const { return col >= 0 && col < 3 ? widths_[static_cast<size_t>(col)] : 0; }
    void SetColWidth(int col, int width) {
        if (col >= 0 && col < 3) widths_[static_cast<size_t>(col)] = width;
    }
    int Row = 0; // current cell
    int Col = 0;
    int Height = 1240; // twips
    int Top = 960;
    int Left = 120;
    int Width = 6615;

private:
    std::vector<std::array<std::string, 3>> rows_;
    std::array<int, 3> widths_{3000, 20000, 0};
};
