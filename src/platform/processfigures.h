#pragma once
// What the running process holds now, as the system counts it: for soak runs and for tests that check that
// something stays flat. -1 where the system does not tell.
#include <QtGlobal>

namespace platform {

qint64 ResidentMemoryBytes();
int OpenFileDescriptors();
int ThreadCount();

} // namespace platform
