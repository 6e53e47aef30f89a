/*
 * Implements the grid rules as pure functions on column and row counts and lists of occupied
 * cells, with no state kept between calls. The panel and the camera list file call them with their
 * own grid size and cells.
 */
#include "core/gridrules.h"

#include <algorithm>

namespace gridrules {

QString TGridLayout::Caption() const { return QStringLiteral("%1 x %2").arg(Columns).arg(Rows); }

const std::vector<TGridLayout> &Layouts()
{
    static const std::vector<TGridLayout> layouts = {{2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5},
                                                     {6, 5}, {6, 6}, {7, 6}, {7, 7}, {8, 7}, {8, 8}};
    return layouts;
}

TGridLayout GrownSize(int columns, int rows, int cameraCount)
{
    // The fit never starts below 2 x 2, so even zero cameras give at least two columns and two
    // rows. With 7 cameras: 2 x 2 (4 cells) becomes 3 x 2 (6), then 3 x 3 (9), which fits; a
    // current 4 x 2 grid then gives 4 x 3.
    TGridLayout fit{2, 2};
    while (fit.Cells() < cameraCount) {
        ++fit.Columns;
        if (fit.Cells() < cameraCount)
            ++fit.Rows;
    }
    return {std::max(columns, fit.Columns), std::max(rows, fit.Rows)};
}

int NextLayoutIndex(int columns, int rows, int cameraCount)
{
    const auto &layouts = Layouts();
    // A 3 x 3 grid (9 cells) gives index 3 (4 x 3, 12 cells). Only when the grid has 64 cells or
    // more does the second loop run; it may then pick a layout smaller than the grid, and with
    // more than 64 cameras none fits.
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].Cells() > columns * rows)
            return int(i);
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].Cells() >= cameraCount)
            return int(i);
    return -1;
}

TGridCell FirstFreeCell(int columns, int rows, const std::vector<TGridCell> &occupied)
{
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (std::find(occupied.begin(), occupied.end(), TGridCell{column, row}) == occupied.end())
                return {column, row};
    return {};
}

void MoveByTwoSteps(std::vector<TGridCell> &cells, size_t moved, TGridCell target)
{
    const auto step = [&](TGridCell entered) {
        const TGridCell left = cells[moved];
        if (entered == left)
            return;
        // Every cell equal to the entered one is moved to the left cell, so duplicates all move
        // together.
        for (TGridCell &other : cells)
            if (other == entered)
                other = left;
        cells[moved] = entered;
    };
    // With A at (0,0), B at (1,0) and C at (1,1), moving A to (1,1) sends B to (0,0), then C to
    // (1,0). When the target shares A's column, this first step changes nothing.
    step({target.Column, cells[moved].Row});
    step(target);
}

} // namespace gridrules
