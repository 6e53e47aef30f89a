/*
 * Hands the runtime the main window installed in the current services.
 */
#include "runtime/runtimewindow.h"

#include "runtime/runtimeservices.h"

IRuntimeWindow *RuntimeWindow() { return RuntimeServices().Window; }
