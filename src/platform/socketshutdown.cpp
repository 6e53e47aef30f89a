/*
 * Shuts down both directions of a socket descriptor without closing it.
 */
#include "platform/socketshutdown.h"

#include <sys/socket.h>

namespace platform {

void ShutDownSocket(int socket) { ::shutdown(socket, SHUT_RDWR); }

} // namespace platform
