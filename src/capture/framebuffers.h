#pragma once
// Picture buffers shared by the capture threads of all cameras. A picture taken from the pool returns its
// buffer by itself when the last copy of it is gone (decoder, detector, display slot, recorder, still capture), and
// the buffer goes to the next picture of any camera. Between two frames a camera therefore holds about one
// picture (the frame it shows, which is also its detector's base), and only the cameras decoding at the
// moment hold a second one. Thread-safe.
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QSize>

#include <memory>
#include <vector>

// Free buffers of one size kept for reuse; more are given back to the system. Each one costs a whole frame of
// memory. Few are needed since frames are processed in turns (TFrameTurns): only the cameras holding a turn
// have a second frame at the moment.
constexpr int MaxSpareFrameBuffers = 4;
// And of large pictures only as many as fit in this many bytes (but always the last two given back).
constexpr qint64 MaxSpareFrameBufferBytes = 64 * 1024 * 1024;

// The pool of picture buffers, shared by the capture threads of all cameras through TCaptureServices.
class TFrameBufferPool
{
public:
    // A new pool; it lives while it has an owner or a picture taken from it.
    static std::shared_ptr<TFrameBufferPool> Create();
    TFrameBufferPool(const TFrameBufferPool &) = delete;
    TFrameBufferPool &operator=(const TFrameBufferPool &) = delete;

    // A Format_RGB32 picture of that size (contents undefined) that nobody else holds, or a null image when
    // there is no memory for it.
    QImage Take(QSize size);

    // Buffers kept for reuse right now, and their bytes (for tests and measurements).
    int Spare() const;
    qint64 SpareBytes() const;

    struct THeader;

private:
    TFrameBufferPool() = default;
    ~TFrameBufferPool() = default;
    static size_t BlockBytes(const unsigned char *block);
    static void ReturnBlock(void *block); // a picture's cleanup
    void Return(unsigned char *block);   // nullptr: a Take that found no memory
    void Retire();                        // the last owner is gone

    mutable QMutex m_mutex;
    std::vector<unsigned char *> m_spare;
    size_t m_spareBytes = 0;
    qint64 m_outstanding = 0; // pictures taken and not yet given back
    bool m_retired = false;
};

// Turns to decode and process one frame. Only as many frames as there are processors are processed at
// once, whichever cameras they come from: cameras that receive at the same moment (several views of one
// stream, or many cameras at start-up) then wait for a turn instead of all taking a second frame buffer at
// once and crowding out the user-interface thread.
class TFrameTurns
{
public:
    TFrameTurns();
    // Turns there are in all (the processors of the machine).
    int Count() const { return m_count; }

private:
    friend class TFrameTurn;
    const int m_count;
    QSemaphore m_turns;
};

// One turn, held while it lives. A turn that does not come within a second is not waited for (a frame is
// never held back for long). Not copyable.
class TFrameTurn
{
public:
    explicit TFrameTurn(TFrameTurns &turns);
    ~TFrameTurn();
    TFrameTurn(const TFrameTurn &) = delete;
    TFrameTurn &operator=(const TFrameTurn &) = delete;

    // False when the wait ran out and the frame goes ahead without a turn.
    bool Held() const { return m_held; }

    static constexpr int WaitMs = 1000;

private:
    TFrameTurns &m_turns;
    bool m_held;
};
