#pragma once
// Ends both directions of a connected socket that another part of the program (a library) still owns and
// will close: whoever waits on it wakes at once with end-of-stream or an error.
namespace platform {

void ShutDownSocket(int socket);

} // namespace platform
