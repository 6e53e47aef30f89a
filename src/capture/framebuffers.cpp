#include "capture/framebuffers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace {

// The buffer's header (TFrameBufferPool::THeader) is kept in front of its pixels.
constexpr size_t HeaderBytes = 64;

// Large buffers (whole frames) are mapped from the system directly rather than taken from the C library's
// heap: a freed one goes back to the system at once, where the heap would keep it in the arena of the
// capture thread that freed it (one arena per thread: megabytes per camera that nothing uses). Small ones
// (the live views' pictures, most often let go on the user-interface thread) stay on the heap: unmapping
// there would wait for the capture threads' page faults.
constexpr size_t MappedFromBytes = 2 * 1024 * 1024;
constexpr size_t HugePageBytes = 2 * 1024 * 1024;

unsigned char *AllocateBlock(size_t bytes)
{
#if defined(Q_OS_UNIX)
    if (bytes >= MappedFromBytes) {
        // Start on a huge-page boundary and ask for huge pages: a fresh frame then faults in a few times
        // rather than once per 4 KB page, and decoding and scanning it miss the address cache far less.
        const size_t reserve = bytes + HugePageBytes;
        void *area = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<uintptr_t>(area);
        const uintptr_t aligned = (start + HugePageBytes - 1) & ~uintptr_t(HugePageBytes - 1);
        if (aligned > start)
            munmap(area, aligned - start);
        munmap(reinterpret_cast<void *>(aligned + bytes), start + reserve - (aligned + bytes));  // never empty
#if defined(MADV_HUGEPAGE)
        madvise(reinterpret_cast<void *>(aligned), bytes & ~(HugePageBytes - 1), MADV_HUGEPAGE);
#endif
        return reinterpret_cast<unsigned char *>(aligned);
    }
#endif
    return static_cast<unsigned char *>(std::malloc(bytes));
}

void FreeBlock(unsigned char *block)
{
    const size_t bytes = *reinterpret_cast<const size_t *>(block); // THeader::Bytes comes first
#if defined(Q_OS_UNIX)
    if (HeaderBytes + bytes >= MappedFromBytes) {
        munmap(block, HeaderBytes + bytes);
        return;
    }
#endif
    std::free(block);
}

} // namespace

// Each block's header holds its size and the pool it goes back to.
struct TFrameBufferPool::THeader
{
    size_t Bytes;
    TFrameBufferPool *Pool;
};
static_assert(sizeof(TFrameBufferPool::THeader) <= HeaderBytes);

std::shared_ptr<TFrameBufferPool> TFrameBufferPool::Create()
{
    // The last owner retires the pool; it goes once the last picture taken from it is gone too.
    return std::shared_ptr<TFrameBufferPool>(new TFrameBufferPool, [](TFrameBufferPool *pool) { pool->Retire(); });
}

size_t TFrameBufferPool::BlockBytes(const unsigned char *block)
{
    return reinterpret_cast<const THeader *>(block)->Bytes;
}

QImage TFrameBufferPool::Take(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    unsigned char *block = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        ++m_outstanding;
        // The buffer given back last first: some of it may still be in the processor's caches.
        for (auto it = m_spare.rbegin(); it != m_spare.rend(); ++it) {
            if (BlockBytes(*it) == bytes) {
                block = *it;
                m_spare.erase(std::next(it).base());
                m_spareBytes -= bytes;
                break;
            }
        }
    }
    if (!block) {
        block = AllocateBlock(HeaderBytes + bytes);
        if (!block) {
            Return(nullptr);
            return {};
        }
        *reinterpret_cast<THeader *>(block) = THeader{bytes, this};
    }
    return QImage(block + HeaderBytes, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                  &TFrameBufferPool::ReturnBlock, block);
}

void TFrameBufferPool::ReturnBlock(void *block)
{
    auto *bytes = static_cast<unsigned char *>(block);
    reinterpret_cast<THeader *>(bytes)->Pool->Return(bytes);
}

void TFrameBufferPool::Return(unsigned char *block)
{
    std::vector<unsigned char *> freed;
    bool last = false;
    {
        QMutexLocker lock(&m_mutex);
        last = --m_outstanding == 0 && m_retired;
        if (!block) {
        } else if (m_retired) {
            freed.push_back(block);
        } else {
            int sameSize = 0;
            for (unsigned char *spare : m_spare)
                sameSize += BlockBytes(spare) == BlockBytes(block);
            if (sameSize >= MaxSpareFrameBuffers) {
                freed.push_back(block);
            } else {
                m_spare.push_back(block);
                m_spareBytes += BlockBytes(block);
            }
            // Over the byte bound: forget spares of other sizes first (a camera changed its picture size),
            // then the oldest.
            while (m_spareBytes > MaxSpareFrameBufferBytes && m_spare.size() > 2) {
                auto victim = std::find_if(m_spare.begin(), m_spare.end(), [&](const unsigned char *spare) {
                    return BlockBytes(spare) != BlockBytes(block);
                });
                if (victim == m_spare.end())
                    victim = m_spare.begin();
                m_spareBytes -= BlockBytes(*victim);
                freed.push_back(*victim);
                m_spare.erase(victim);
            }
        }
    }
    for (unsigned char *spare : freed)
        FreeBlock(spare);
    if (last)
        delete this;
}

void TFrameBufferPool::Retire()
{
    std::vector<unsigned char *> spare;
    bool gone = false;
    {
        QMutexLocker lock(&m_mutex);
        m_retired = true;
        spare.swap(m_spare);
        m_spareBytes = 0;
        gone = m_outstanding == 0;
    }
    for (unsigned char *block : spare)
        FreeBlock(block);
    if (gone)
        delete this;
}

int TFrameBufferPool::Spare() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_spare.size());
}

qint64 TFrameBufferPool::SpareBytes() const
{
    QMutexLocker lock(&m_mutex);
    return qint64(m_spareBytes);
}

TFrameTurns::TFrameTurns() : m_count(std::max(1, QThread::idealThreadCount())), m_turns(m_count) {}

TFrameTurn::TFrameTurn(TFrameTurns &turns) : m_turns(turns), m_held(turns.m_turns.tryAcquire(1, WaitMs)) {}

TFrameTurn::~TFrameTurn()
{
    if (m_held)
        m_turns.m_turns.release();
}
