#pragma once
// How long the calling thread has waited for a processor: runnable, but other threads ran. A pause of the
// thread less this wait is time it was busy or blocked itself, whatever else loads the machine.
#include <QtGlobal>

namespace platform {

// Nanoseconds the calling thread has spent waiting for a processor since it began; 0 where the system does
// not tell.
qint64 ThreadRunQueueWaitNs();

} // namespace platform
