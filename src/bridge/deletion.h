// When and in which order the objects that wrappers own are deleted. Deleting an object while its
// own code may be on the stack is deferred, and the application goes last.
#pragma once

class QObject;

namespace vela {

// Deletes an object a holder has let go of: now, or, while Python code runs inside Qt code, once
// it is safe.
void deleteOwnedObject(QObject *object);

// Deletes the application whose wrapper went away while Qt code was on the stack, once none is.
void deletePendingApplication();

// Deletes every object a wrapper owns, the application last: at interpreter exit, so that no Qt
// thread is left waiting for the interpreter.
void deleteOwnedObjects();

} // namespace vela
