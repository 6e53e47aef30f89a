/*
 * Builds the camera grid panel and gives it callbacks that look cameras up by index in
 * App().Cameras. It forwards the grid commands and the camera-list host queries to that panel. The
 * panel is held through a QPointer, so once it is destroyed or released the forwarding methods do
 * nothing, return false or report a 2 by 2 grid. Loading and saving go through the camera file
 * functions, with this object as their host.
 */
#include "mainwindow/camerawiring.h"

#include "capture/capturecomponent.h"
#include "core/main.h"
#include "core/timer.h"
#include "mainwindow/gridpanel.h"
#include "mainwindow/mainform.h"
#include "runtime/componentports.h"
#include "runtime/cameraoverlays.h"
#include "runtime/runtimeservices.h"

namespace {

TCamera *CameraAt(int index)
{
    const auto &cameras = App().Cameras;
    // An index outside the list, such as one left over after a removal, yields null, which every
    // grid callback checks before using the camera.
    return index >= 0 && index < int(cameras.size()) ? cameras[size_t(index)].get() : nullptr;
}

} // namespace

TCameraWiring::TCameraWiring(TMainForm &form) : m_form(form) {}

TCameraWiring::~TCameraWiring()
{
    // Clears the runtime's view placer only while it is still this object, so a placer installed
    // later is left in place.
    if (RuntimeServices().ViewPlacer == this)
        RuntimeServices().ViewPlacer = nullptr;
}

void TCameraWiring::LoadCameras() { ::LoadCameras(*this); }
void TCameraWiring::SaveCameras() { ::SaveCameras(*this); }
void TCameraWiring::UpdateTextOverlays() { UpdateTextOverlaysOnCameras(); }
void TCameraWiring::ReleaseCamera(TCamera &camera) { GrabberDelete(camera); }
void TCameraWiring::ReconnectOnTimer() { m_reconnector.ReconnectTimerTimer(*m_form.ReconnectTimer); }

void TCameraWiring::ReleaseCameraGrid()
{
    // Views are taken out of the grid before the grid itself is freed. Clearing m_grid afterwards
    // turns every later grid call into a no-op.
    if (m_grid)
        for (const auto &camera : App().Cameras)
            if (camera->Grabber)
                m_grid->RemoveView(camera->Grabber);
    // Cameras made from now on get no view.
    m_grid = nullptr;
}

void TCameraWiring::FullScreen()
{
    if (m_grid)
        m_grid->FullScreen();
}

void TCameraWiring::NextLayout()
{
    if (m_grid)
        m_grid->StepLayout();
}

void TCameraWiring::ApplyLayout(int columns, int rows)
{
    if (m_grid)
        m_grid->ApplyLayout(columns, rows);
}

QWidget *TCameraWiring::CreateCameraGrid(QWidget *parent)
{
    auto *grid = new TAdvancedGridPanel(parent);
    grid->CameraView = [](int index) -> QWidget * {
        const TCamera *camera = CameraAt(index);
        return camera ? camera->Grabber : nullptr;
    };
    grid->SetPictureVisible = [](int index, bool visible) {
        if (const TCamera *camera = CameraAt(index); camera && camera->Grabber)
            camera->Grabber->SetDisplayVisible(0, visible);
    };
    grid->CameraSelected = [](int index) {
        if (TCamera *camera = CameraAt(index))
            CameraDragStarted(*camera);
    };
    grid->ShowFullScreen = [](int index) {
        if (const TCamera *camera = CameraAt(index); camera && camera->Grabber)
            camera->Grabber->SetDisplayFullScreen(0, true);
    };
    m_grid = grid;
    return grid;
}

bool TCameraWiring::PlaceCameraView(QWidget *view, int column, int row)
{
    return m_grid && m_grid->PlaceView(view, column, row);
}

// Without a grid the host reports a 2 by 2 layout.
int TCameraWiring::GridColumns() const { return m_grid ? m_grid->ColumnCount() : 2; }

int TCameraWiring::GridRows() const { return m_grid ? m_grid->RowCount() : 2; }

void TCameraWiring::RealignGrid(int cols, int rows)
{
    if (m_grid)
        m_grid->RealignGrid(cols, rows);
}

bool TCameraWiring::IsCellFree(int col, int row) const { return m_grid && m_grid->IsCellFree(col, row); }

bool TCameraWiring::FirstFreeCell(int &col, int &row) const
{
    if (!m_grid)
        return false;
    const TGridCell cell = m_grid->FirstFreeCell();
    col = cell.Column;
    row = cell.Row;
    // The outputs are written even when the cell is invalid. Only the return value says whether
    // they hold a real cell.
    return cell.IsValid();
}

void TCameraWiring::CreateCamera(TCamera &camera, int col, int row)
{
    // The camera is created in the given cell and connected. Unlike Add Camera, it is not started
    // playing here.
    GrabberCreate(camera, col, row);
    GrabberConnect(camera);
}

bool TCameraWiring::CameraCell(const TCamera &camera, int &col, int &row) const
{
    if (!m_grid || !camera.Grabber)
        return false;
    const TGridCell cell = m_grid->CellOf(camera.Grabber);
    col = cell.Column;
    row = cell.Row;
    return cell.IsValid();
}
