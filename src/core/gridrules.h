#pragma once
// The camera grid's rules, free of widgets: its layouts, how it grows, where a new camera goes and how a
// dragged camera moves. The grid panel (mainwindow/gridpanel.h) and the camera list file follow them.
#include <QString>

#include <vector>

struct TGridCell
{
    int Column = -1;
    int Row = -1;

    bool IsValid() const { return Column >= 0 && Row >= 0; }
    bool operator==(const TGridCell &) const = default;
};

namespace gridrules {

struct TGridLayout
{
    int Columns;
    int Rows;

    int Cells() const { return Columns * Rows; }
    QString Caption() const; // "4 x 3", never translated
    bool operator==(const TGridLayout &) const = default;
};

// The thirteen layouts of the "Camera Layout" menu, smallest first.
const std::vector<TGridLayout> &Layouts();

// Grow to fit: from 2 x 2 add a column, then a row, ... until the cameras fit (2 x 2, 3 x 2, 3 x 3, 4 x 3,
// ...); the result is never smaller than the current size in either direction.
TGridLayout GrownSize(int columns, int rows, int cameraCount);

// The "Camera Layout" button: the first layout with more cells than the grid has, or, when the grid has
// as many as the largest layout, the first that holds all cameras. -1 when none does.
int NextLayoutIndex(int columns, int rows, int cameraCount);

// The placement rule: the first free cell scanning rows from the top and, within a row, columns from the
// left; an invalid cell when the grid is full.
TGridCell FirstFreeCell(int columns, int rows, const std::vector<TGridCell> &occupied);

// Moves cells[moved] to target by two moves, first the column, then the row; each move puts whatever
// occupies the cell being entered into the cell being left.
void MoveByTwoSteps(std::vector<TGridCell> &cells, size_t moved, TGridCell target);

} // namespace gridrules
