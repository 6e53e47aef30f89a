#pragma once
// Giving memory the program has freed back to the system. The allocator keeps freed blocks for reuse, per
// thread arena; with a dozen capture, mail and still threads allocating frames, JPEG data and messages, the
// free pages it keeps add up to tens of megabytes that stay resident without being used.
namespace platform {

// Returns the whole free pages of every arena to the system (they stay reserved and are mapped again on
// use). Takes the arenas' locks in turn: call it from a worker thread, not in a loop.
void ReturnFreedMemory();

} // namespace platform
