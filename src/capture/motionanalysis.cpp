/*
 * Finds motion by comparing each frame with the one before it over a grid of cells, sampling every
 * step-th pixel of every step-th row. Setters that change how frames are compared ask for a reset.
 * The next Analyse then takes its frame as the new baseline (ResetFor): it copies the frame into
 * two prepared buffers when smoothing or greyscale is on, and fixes the scan geometry, which is
 * the step, the size, the pixel bytes and the per-column sample runs (BuildRuns). Later calls
 * prepare the frame, count changed samples cell by cell (Scan) and let the grid conclude.
 * ComputeIntensities reuses that geometry for mean colours per cell.
 */
#include "capture/motionanalysis.h"
#include "capture/motiondetector.h"

#include <algorithm>
#include <cstring>
#include <limits>

TImplMotionDetector::TImplMotionDetector() = default;

void TImplMotionDetector::SetEnabled(bool value)
{
    if (value != FEnabled) {
        FEnabled = value;
        RequestReset();
    }
}

void TImplMotionDetector::SetGreyScale(bool value)
{
    if (value != FGreyScale) {
        FGreyScale = value;
        RequestReset();
    }
}

void TImplMotionDetector::SetReduceVideoNoise(bool value)
{
    if (value != FReduceVideoNoise) {
        FReduceVideoNoise = value;
        RequestReset();
    }
}

void TImplMotionDetector::SetReduceCPULoad(int value)
{
    // Values below 1 are ignored, because the value becomes the sampling step and a step of 0
    // would never advance.
    if (value >= 1 && value != FReduceCPULoad) {
        FReduceCPULoad = value;
        RequestReset();
    }
}

void TImplMotionDetector::SetMaxDetectionsPerSecond(double value)
{
    if (!(value >= 0)) // negative (and not-a-number) values are ignored
        return;
    FMaxDetectionsPerSecond = value;
    // Zero turns the limit off: RateLimited only holds frames back when the interval is above
    // zero.
    if (value == 0) {
        FMaxFrameTimeInterval100ns = 0;
        return;
    }
    // The interval is in 100 ns units. For example, 5 detections per second gives 10,000,000 / 5 =
    // 2,000,000, which is 0.2 s. Very small rates are clamped to the int64 maximum so that
    // rounding cannot overflow.
    const double interval = 10000000.0 / value;
    FMaxFrameTimeInterval100ns = interval >= 9.0e18 ? std::numeric_limits<int64_t>::max() : RoundHalfUp(interval);
}

void TImplMotionDetector::SetGridSize(int x, int y, bool defer)
{
    // A deferred size is kept until the start of the next Analyse, so it never changes the grid in
    // the middle of a scan.
    if (defer) {
        FGridSizeRequest = QPoint(x, y);
        FGridSizeRequested = true;
    } else {
        // A later request wins: a deferred one still waiting would otherwise undo this one at the next scan.
        FGridSizeRequested = false;
        ApplyGridSize(x, y);
    }
}

void TImplMotionDetector::ApplyGridSize(int x, int y)
{
    // An unchanged size returns early, keeping the grid, its counters and the baseline.
    if (x == FMotionDetectorXGridCount && y == FMotionDetectorYGridCount)
        return;
    FMotionDetectorXGridCount = x;
    FMotionDetectorYGridCount = y;
    FInternalGrid.Redimension(x, y, FCurrentLevel);
    RequestReset();
    if (int64_t(x) * y > 500000)
        PendingLog << QStringLiteral("excessive grid size");
}

// For example, with an interval of 2,000,000, a last time of 10,000,000 and a new time of
// 11,000,000, the gap of 1,000,000 is too short and the frame is held back. After a reset the last
// time is -1, so the next frame always passes.
bool TImplMotionDetector::RateLimited(int64_t time) const
{
    // A time stamp before the last analysed one (a clock or source that started again) is not held back:
    // otherwise analysis would stall until the new times caught up with the old ones.
    return FMaxFrameTimeInterval100ns > 0 && FLatestFrameTime != -1 && !FReset && time >= FLatestFrameTime &&
           time - FLatestFrameTime < FMaxFrameTimeInterval100ns;
}

void TImplMotionDetector::Prepare(const QImage &frame, QImage &target) const
{
    // Smoothing comes first, then greyscale is applied in place on the smoothed target. Callers
    // only use this when at least one of the two is on.
    if (FReduceVideoNoise) {
        MotionSmooth(frame, target);
        if (FGreyScale)
            MotionGrey(target, target);
    } else if (FGreyScale) {
        MotionGrey(frame, target);
    }
}

bool TImplMotionDetector::ResetFor(const QImage &frame)
{
    // The frame given here is not analysed. It only becomes what the next frame is compared with.
    FLatestFrameTime = -1;
    FReset = false;
    FModifiedOldBitmap = QImage();
    FModifiedNewBitmap = QImage();
    FModifiedBitmapNeeded = FGreyScale || FReduceVideoNoise;
    if (FModifiedBitmapNeeded) {
        // Both buffers start as copies of the frame so that they have its size and format and its
        // border pixels.
        FModifiedOldBitmap = frame.copy();
        FModifiedNewBitmap = frame.copy();
        if (FModifiedOldBitmap.isNull() || FModifiedNewBitmap.isNull()) {
            FModifiedOldBitmap = QImage();
            FModifiedNewBitmap = QImage();
            FReset = true; // try again with the next frame rather than compare without buffers
            return false;
        }
        // The first analysed frame is compared with this one prepared the same way; the borders of both
        // buffers keep this frame's pixels from now on.
        Prepare(frame, FModifiedOldBitmap);
    }
    // The step is fixed at reset, so a change of FReduceCPULoad only takes effect at the next
    // reset, which its setter asks for.
    FReduceCPULoadValue = FReduceCPULoad;
    FInternalGrid.ComputeSteps(frame.width(), frame.height());
    FScanWidth = frame.width();
    FScanHeight = frame.height();
    FScanPixelBytes = MotionPixelBytes(frame.format());
    BuildRuns(frame.width());
    return true;
}

void TImplMotionDetector::BuildRuns(int width)
{
    const int columns = FInternalGrid.FGridXSize;
    const int step = FReduceCPULoadValue;
    // For example, width 10 with step 3 gives (8 / 3) + 1 = 3 samples, at x = 0, 3 and 6.
    const int samples = width >= 2 ? (width - 2) / step + 1 : 0; // x = 0, step, ... while x < width - 1
    FRunFirst.assign(columns, 0);
    FRunCount.assign(columns, 0);
    int next = 0;
    for (int c = 0; c < columns; ++c) {
        FRunFirst[c] = next;
        // Columns past the last sample keep a count of 0, and Scan gives them no run.
        if (next >= samples)
            continue;
        // A cell keeps its samples up to and including the first one beyond its end boundary.
        int last = samples - 1;
        if (c < columns - 1)
            last = std::min(std::max(next, FInternalGrid.FxtStep[c] / step + 1), samples - 1);
        FRunCount[c] = last - next + 1;
        next = last + 1;
    }
    FRuns.clear();
    // Reserving one slot per column lets startBand refill FRuns for each band without
    // reallocating.
    FRuns.reserve(columns);
    FBandChanged.assign(columns, 0);
}

void TImplMotionDetector::Scan(const QImage &frame, const QImage &base)
{
    TMotionGrid &grid = FInternalGrid;
    const int step = FReduceCPULoadValue;
    const int bpp = FScanPixelBytes;
    // The vector kernels may read a few pixels past the last sample of a row: that lies in the next row.
    const bool vector = bpp == 4 && step == 1 && FScanWidth >= MotionKernelOverreadPixels + 1;
    // Both kernels take the same job: the rows, the runs, and the byte distance between samples.
    const TMotionRowKernel kernel = vector ? MotionRow32Kernel() : MotionRowScalar;

    // Threshold bytes of a cell: its threshold for each compared byte, 255 (never exceeded) for the others.
    // Greyscale frames hold the grey value in the blue byte, which alone is compared.
    const bool compareBlue = FGreyScale || FCompareBlue;
    const bool compareGreen = !FGreyScale && FCompareGreen;
    const bool compareRed = !FGreyScale && FCompareRed;
    auto thresholds = [&](uint32_t t) {
        // For example, a sensitivity of 30 with all colours compared gives 0xFF1E1E1E, and in
        // greyscale it gives 0xFFFFFF1E.
        return (compareBlue ? t : 0xFFu) | (compareGreen ? t : 0xFFu) << 8 | (compareRed ? t : 0xFFu) << 16 |
               0xFFu << 24;
    };

    int band = 0, bandRows = 0;
    auto startBand = [&]() {
        FRuns.clear();
        for (int c = 0; c < grid.FGridXSize; ++c) {
            const TMotionCellInfo &cell = grid.Cell(c, band);
            // Only cells switched on in the grid (Fci_Grid_0_9 above 0) that have samples get a
            // run. The offset is in bytes: first sample 6, step 1 and 4 bytes per pixel give 24.
            if (cell.Fci_Grid_0_9 > 0 && FRunCount[c] > 0)
                FRuns.push_back({FRunFirst[c] * step * bpp, FRunCount[c], thresholds(uint32_t(cell.Fci_Sensitivity_0_256)), c});
        }
        bandRows = 0;
    };
    auto finishBand = [&]() {
        for (const TMotionRun &run : FRuns) {
            TMotionCellInfo &cell = grid.Cell(run.Cell, band);
            // The kernel adds changed samples into FBandChanged through the job. They are moved
            // into the cell here and zeroed for the next band.
            cell.Fci_MotionPixelDetected += FBandChanged[run.Cell];
            // Totals count every sampled row of the band, as the kernel sees each run once per
            // row.
            cell.Fci_TotalMotionPixels += run.Count * bandRows;
            FBandChanged[run.Cell] = 0;
        }
    };

    TMotionRowJob job{nullptr, nullptr, nullptr, 0, step * bpp, FBandChanged.data()};
    startBand();
    for (int y = 0; y < FScanHeight - 1; y += step) {
        // A row past the current band's end boundary closes the band. The last band runs to the
        // bottom.
        if (band < grid.FGridYBound && y > grid.FytStep[band]) {
            finishBand();
            ++band;
            startBand();
        }
        ++bandRows;
        // Rows are still counted when no cell of the band is active, but nothing is compared.
        if (FRuns.empty())
            continue;
        job.Frame = frame.constScanLine(y);
        job.Base = base.constScanLine(y);
        job.Runs = FRuns.data();
        job.RunCount = int(FRuns.size());
        kernel(job);
    }
    finishBand();
}

void TImplMotionDetector::Analyse(const QImage &frame, const QImage *base, int64_t time, TMotionResult &result)
{
    // The deferred grid size is applied even while detection is off.
    if (FGridSizeRequested) {
        FGridSizeRequested = false;
        ApplyGridSize(FGridSizeRequest.x(), FGridSizeRequest.y());
    }
    if (!FEnabled)
        return;
    const int bpp = MotionPixelBytes(frame.format());
    // A missing base, or one whose size or pixel bytes differ, cannot be compared. The frame
    // becomes the baseline instead, and `result` is left unchanged.
    if (FReset || !base || base->size() != frame.size() || MotionPixelBytes(base->format()) != bpp) {
        ResetFor(frame);
        return;
    }
    const QImage *current = &frame;
    if (FModifiedBitmapNeeded) {
        Prepare(frame, FModifiedNewBitmap);
        current = &FModifiedNewBitmap;
        base = &FModifiedOldBitmap;
    }
    FLatestFrameTime = time;
    // Scan only adds to the counters, so they must start from zero for each frame.
    FInternalGrid.ClearCounters();
    Scan(*current, *base);
    result.Analysed = true;
    result.Motion = FInternalGrid.Conclude();
    result.GlobalMotionRatio = FInternalGrid.FMotionRatio;
    result.MaxMotionCellX = FInternalGrid.FMaxMotionCellX;
    result.MaxMotionCellY = FInternalGrid.FMaxMotionCellY;
    // The frame just prepared becomes the next call's base, and the old buffer is reused for the
    // next frame.
    if (FModifiedBitmapNeeded)
        std::swap(FModifiedOldBitmap, FModifiedNewBitmap);
}

void TImplMotionDetector::ComputeIntensities(const QImage &frame)
{
    TMotionGrid &grid = FInternalGrid;
    const int bpp = MotionPixelBytes(frame.format());
    // Intensities are only computed with the geometry of the last reset. In any other case they
    // stay 0.
    const bool layout = grid.FStepsFound && frame.width() == FScanWidth && frame.height() == FScanHeight &&
                        bpp == FScanPixelBytes && int(FRunFirst.size()) == grid.FGridXSize;
    for (TMotionCellInfo &cell : grid.FMotionCellInfo)
        cell.Fci_RIntensity = cell.Fci_GIntensity = cell.Fci_BIntensity = 0;
    if (!layout)
        return;
    const int step = FReduceCPULoadValue;
    std::vector<int64_t> sums(size_t(grid.FMotionCellInfo.size()) * 4, 0); // blue, green, red, samples
    int band = 0;
    for (int y = 0; y < FScanHeight - 1; y += step) {
        if (band < grid.FGridYBound && y > grid.FytStep[band])
            ++band;
        const uint8_t *row = frame.constScanLine(y);
        for (int c = 0; c < grid.FGridXSize; ++c) {
            int64_t *sum = &sums[(size_t(band) * grid.FGridXSize + c) * 4];
            const uint8_t *p = row + size_t(FRunFirst[c]) * step * bpp;
            // Bytes 0, 1 and 2 of each sample go to the blue, green and red sums. Unlike Scan,
            // every cell is sampled, active or not.
            for (int i = 0; i < FRunCount[c]; ++i, p += step * bpp) {
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            }
            sum[3] += FRunCount[c];
        }
    }
    for (size_t i = 0; i < grid.FMotionCellInfo.size(); ++i) {
        const int64_t *sum = &sums[i * 4];
        // A cell with no samples keeps intensities of 0 rather than dividing by zero.
        if (sum[3] == 0)
            continue;
        TMotionCellInfo &cell = grid.FMotionCellInfo[i];
        // For example, blue samples of 10 and 30 give a mean of 20.
        cell.Fci_BIntensity = double(sum[0]) / double(sum[3]);
        cell.Fci_GIntensity = double(sum[1]) / double(sum[3]);
        cell.Fci_RIntensity = double(sum[2]) / double(sum[3]);
    }
}
