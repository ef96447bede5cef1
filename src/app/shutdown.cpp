#include "app/shutdown.h"

#include "app/singleshot.h"
#include "bridge/deletion.h"
#include "crossing/crossing.h"
#include "convert/python.h"

namespace vela {

// Registered with atexit as the module is imported, so it runs on the main thread with the
// interpreter lock held, after the atexit handlers registered later and before the interpreter
// starts to finalise, while every Qt object Python owns and every Qt thread that may call Python
// (image readers, render threads) is still alive.
void shutDown()
{
    // 1. No Qt code enters Python from here on: a Qt thread never waits for the interpreter lock
    //    while the interpreter finalises. The Python references that Qt objects still hold are
    //    released from now on without touching Python, that is, leaked.
    stopEnteringPython();
    // 2. Shots, writes and emissions queued by worker threads would never run: they go, before the
    //    objects they may use.
    dropQueuedShots();
    dropCrossings();
    // 3. Every object a wrapper owns is deleted (deletion.cpp), the application last: first the
    //    objects whose deletion was deferred while Qt code was on the stack and every other owned
    //    object (windows, engines and items cannot outlive the application, and deleting them stops
    //    their threads), windows and engines before the objects their bindings read, then the
    //    applications, then an application whose deletion waited for its event loop to return.
    deleteOwnedObjects();
}

} // namespace vela
