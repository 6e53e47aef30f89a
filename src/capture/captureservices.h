#pragma once
// What all capture components of a program share: the numbers of the automatic file names (filenaming.h)
// and the picture buffers and processing turns of the capture threads (framebuffers.h). The runtime's
// services own one for the run and hand it to every component they make; a component (and its capture
// thread, and every picture taken from the buffers) keeps it alive for as long as it needs it. Tests make
// their own. Thread-safe.
#include "capture/filenaming.h"
#include "capture/framebuffers.h"

#include <memory>

struct TCaptureServices
{
    TFileNumbering FileNames;
    std::shared_ptr<TFrameBufferPool> Frames = TFrameBufferPool::Create();
    TFrameTurns Turns;
};
