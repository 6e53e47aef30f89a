/*
 * Implements the camera grid panel: a widget split into m_columns by m_rows cells, each holding at
 * most one view. Placements are kept in m_placed as pairs of view and cell. Views are found
 * through the CameraView callback, which maps an index in App().Cameras to a widget. Placing,
 * removing, realigning and dropping all change m_placed first. LayoutViews then sets each view's
 * geometry from CellRect, and update() repaints the frames. Pressing on a playing view and
 * releasing over another cell moves it there by the gridrules two-step rule.
 */
#include "mainwindow/gridpanel.h"

#include "core/camerafile.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/translation.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>


namespace {
const QColor SelectionColour(166, 202, 240); // sky blue
const QColor FrameColour(192, 192, 192);     // silver
constexpr int FrameInset = 5;
constexpr int ViewMargin = 10;
} // namespace

TAdvancedGridPanel::TAdvancedGridPanel(QWidget *parent) : QWidget(parent) {}

// Each child's destroyed signal is disconnected from this panel, so ViewDestroyed never runs
// against members that are already gone.
TAdvancedGridPanel::~TAdvancedGridPanel()
{
    // The child views are deleted by the base class after this object's members are gone.
    for (QObject *child : children())
        disconnect(child, &QObject::destroyed, this, nullptr);
}

int TAdvancedGridPanel::CameraIndexOf(const QWidget *view) const
{
    if (!view || !CameraView)
        return -1;
    for (size_t i = 0; i < App().Cameras.size(); ++i)
        if (CameraView(int(i)) == view)
            return int(i);
    return -1;
}

std::vector<TGridCell> TAdvancedGridPanel::OccupiedCells() const
{
    std::vector<TGridCell> cells;
    // The cells come out in m_placed order, which DropView relies on when it writes the moved
    // cells back by position.
    for (const TPlacedView &placed : m_placed)
        cells.push_back(placed.Cell);
    return cells;
}

bool TAdvancedGridPanel::PlaceView(QWidget *view, int column, int row)
{
    if (!view)
        return false;
    // Removing first lets a view that is already placed move instead of being listed twice.
    RemoveView(view);
    TGridCell cell{column, row};
    // A requested cell that is outside the grid, invalid or taken falls back to the first free
    // cell. For example, column 3 in a 2-column grid places the view in the first empty cell.
    if (column >= m_columns || row >= m_rows || !cell.IsValid() || !IsCellFree(column, row))
        cell = FirstFreeCell();
    // When the grid is full the view stays unplaced and false is returned.
    if (!cell.IsValid())
        return false;
    if (view->parentWidget() != this)
        view->setParent(this);
    // RemoveView keeps this connection, so UniqueConnection stops a view placed again from being
    // connected twice.
    connect(view, &QObject::destroyed, this, &TAdvancedGridPanel::ViewDestroyed, Qt::UniqueConnection);
    view->installEventFilter(this);
    m_placed.push_back({view, cell});
    LayoutViews();
    update();
    return true;
}

void TAdvancedGridPanel::ViewDestroyed(QObject *view)
{
    // Only the address is compared: the view is no longer a widget here.
    std::erase_if(m_placed, [view](const TPlacedView &placed) { return placed.View == view; });
    if (m_dragged == view)
        m_dragged = nullptr;
    update();
}

void TAdvancedGridPanel::RemoveView(QWidget *view)
{
    const auto found = std::find_if(m_placed.begin(), m_placed.end(),
                                    [view](const TPlacedView &placed) { return placed.View == view; });
    if (found == m_placed.end())
        return;
    m_placed.erase(found);
    view->removeEventFilter(this);
    view->hide();
    if (m_dragged == view)
        m_dragged = nullptr;
    update();
}

TGridCell TAdvancedGridPanel::CellOf(const QWidget *view) const
{
    for (const TPlacedView &placed : m_placed)
        if (placed.View == view)
            return placed.Cell;
    // Callers treat the default cell as not placed by testing IsValid, as eventFilter does.
    return {};
}

QWidget *TAdvancedGridPanel::ViewAt(int column, int row) const
{
    for (const TPlacedView &placed : m_placed)
        if (placed.Cell == TGridCell{column, row})
            return placed.View;
    return nullptr;
}

bool TAdvancedGridPanel::IsCellFree(int column, int row) const { return !ViewAt(column, row); }

TGridCell TAdvancedGridPanel::FirstFreeCell() const
{
    return gridrules::FirstFreeCell(m_columns, m_rows, OccupiedCells());
}

QRect TAdvancedGridPanel::CellRect(int column, int row) const
{
    // Cells share the integer division, and the last column and row take the remainder. For a
    // width of 1001 and 2 columns, the columns span pixels 0 to 499 and 500 to 1000.
    const int cellWidth = width() / m_columns;
    const int cellHeight = height() / m_rows;
    const int left = column * cellWidth;
    const int top = row * cellHeight;
    const int right = column == m_columns - 1 ? width() : left + cellWidth;
    const int bottom = row == m_rows - 1 ? height() : top + cellHeight;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TGridCell TAdvancedGridPanel::CellAt(const QPoint &point) const
{
    for (int column = 0; column < m_columns; ++column)
        for (int row = 0; row < m_rows; ++row)
            if (CellRect(column, row).contains(point))
                return {column, row};
    return {};
}

void TAdvancedGridPanel::RealignGrid(int columns, int rows)
{
    // 0 by 0 asks gridrules for a size grown to hold the current camera count; any other pair is
    // taken as given.
    const gridrules::TGridLayout size = columns == 0 && rows == 0
                                            ? gridrules::GrownSize(m_columns, m_rows, int(App().Cameras.size()))
                                            : gridrules::TGridLayout{columns, rows};
    // A bad size is reported, and the grid keeps its old size and views.
    if (size.Columns < 1 || size.Rows < 1 || size.Columns > MaxGridSide || size.Rows > MaxGridSide) {
        ReportError(Translate(QStringLiteral("Could not realign grid.")), true);
        return;
    }
    m_columns = size.Columns;
    m_rows = size.Rows;
    // Views outside the new size are collected first and removed afterwards, because RemoveView
    // erases from m_placed while the loop walks it.
    std::vector<QWidget *> outside;
    for (const TPlacedView &placed : m_placed)
        if (placed.Cell.Column >= m_columns || placed.Cell.Row >= m_rows)
            outside.push_back(placed.View);
    for (QWidget *view : outside)
        RemoveView(view);
    LayoutViews();
    update();
}

bool TAdvancedGridPanel::ApplyLayout(int columns, int rows)
{
    // The layout must have room for every camera; for example, 3 cameras refuse a 1 by 2 layout.
    if (columns * rows < int(App().Cameras.size())) {
        Prompts().Message(TPromptKind::Warning, ApplicationTitle,
                          Translate(QStringLiteral("The number of cameras is higher than desired size of grid.")));
        return false;
    }
    // All views are removed and then placed again in camera order, each going to the first free
    // cell of the new layout.
    while (!m_placed.empty())
        RemoveView(m_placed.back().View);
    RealignGrid(columns, rows);
    for (size_t i = 0; CameraView && i < App().Cameras.size(); ++i)
        if (QWidget *view = CameraView(int(i)))
            PlaceView(view);
    return true;
}

void TAdvancedGridPanel::StepLayout()
{
    // A negative index means gridrules offers no next layout, and the grid stays as it is.
    const int index = gridrules::NextLayoutIndex(m_columns, m_rows, int(App().Cameras.size()));
    if (index >= 0)
        ApplyLayout(gridrules::Layouts()[index].Columns, gridrules::Layouts()[index].Rows);
}

void TAdvancedGridPanel::FullScreen()
{
    const int selected = App().SelCamIndex;
    if (selected < 0 || selected >= int(App().Cameras.size())) {
        Prompts().Message(TPromptKind::Warning, ApplicationTitle, Translate(QStringLiteral("Camera is not choosed")));
        return;
    }
    if (ShowFullScreen)
        ShowFullScreen(selected);
}

void TAdvancedGridPanel::AddLayoutActions(QMenu *menu)
{
    for (const gridrules::TGridLayout &layout : gridrules::Layouts())
        connect(menu->addAction(layout.Caption()), &QAction::triggered, this,
                [this, layout] { ApplyLayout(layout.Columns, layout.Rows); });
}

void TAdvancedGridPanel::VGOnMouseDown(QWidget *view)
{
    const int index = CameraIndexOf(view);
    // Only a playing camera can be dragged; a press on any other view does nothing here.
    if (index < 0 || App().Cameras[index]->Status != dsPlaying)
        return;
    // The picture is hidden while dragging and shown again on release or drop.
    if (SetPictureVisible)
        SetPictureVisible(index, false);
    // The drag starts at once, without a movement threshold, and selects the camera.
    m_dragged = view;
    App().SelCamIndex = index;
    update();
    if (CameraSelected)
        CameraSelected(index);
}

void TAdvancedGridPanel::VGOnMouseUp(QWidget *view)
{
    if (m_dragged == view)
        m_dragged = nullptr;
    const int index = CameraIndexOf(view);
    if (index >= 0 && SetPictureVisible)
        SetPictureVisible(index, true);
}

void TAdvancedGridPanel::DropView(QWidget *view, TGridCell target)
{
    const auto moved = std::find_if(m_placed.begin(), m_placed.end(),
                                    [view](const TPlacedView &placed) { return placed.View == view; });
    // A drop of an unplaced view, or onto a cell outside the grid, is ignored.
    if (moved == m_placed.end() || !target.IsValid() || target.Column >= m_columns || target.Row >= m_rows)
        return;
    std::vector<TGridCell> cells = OccupiedCells();
    // MoveByTwoSteps rearranges the copied cells and may move other views as well. The results are
    // written back by position, which matches because OccupiedCells keeps m_placed order.
    gridrules::MoveByTwoSteps(cells, size_t(moved - m_placed.begin()), target);
    for (size_t i = 0; i < cells.size(); ++i)
        m_placed[i].Cell = cells[i];
    LayoutViews();
    update();
    const int index = CameraIndexOf(view);
    if (index >= 0 && SetPictureVisible)
        SetPictureVisible(index, true);
}

void TAdvancedGridPanel::LayoutViews()
{
    for (const TPlacedView &placed : m_placed) {
        placed.View->setGeometry(
            CellRect(placed.Cell.Column, placed.Cell.Row).adjusted(ViewMargin, ViewMargin, -ViewMargin, -ViewMargin));
        placed.View->show();
    }
}

void TAdvancedGridPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);

    // With no valid selection, the default cell matches no grid cell, so no frame is highlighted.
    TGridCell selected;
    const int index = App().SelCamIndex;
    if (index >= 0 && index < int(App().Cameras.size()) && CameraView)
        selected = CellOf(CameraView(index));

    painter.setBrush(Qt::NoBrush);
    for (int column = 0; column < m_columns; ++column)
        for (int row = 0; row < m_rows; ++row) {
            const QRect frame =
                CellRect(column, row).adjusted(FrameInset, FrameInset, -FrameInset, -FrameInset);
            const bool isSelected = selected == TGridCell{column, row};
            // Each frame is drawn twice: first a thick pen in the selection colour or black, then
            // a dotted one-pixel silver line over it.
            painter.setPen(QPen(isSelected ? SelectionColour : QColor(Qt::black), FrameInset));
            painter.drawRect(frame);
            painter.setPen(QPen(FrameColour, 1, Qt::DotLine));
            painter.drawRect(frame);
        }
}

void TAdvancedGridPanel::resizeEvent(QResizeEvent *) { LayoutViews(); }

bool TAdvancedGridPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QWidget *>(watched);
    // Events of widgets not placed in the grid pass through untouched.
    if (!view || !CellOf(view).IsValid())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        VGOnMouseDown(view);
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragged == view) {
            // The release arrives at the view the press grabbed; the drop point is where the mouse is now.
            const QPoint point = view->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint());
            if (const TGridCell target = CellAt(point); target.IsValid())
                DropView(view, target);
        }
        VGOnMouseUp(view);
        break;
    default:
        break;
    }
    // Returning false lets the view itself still receive every mouse event.
    return false;
}
