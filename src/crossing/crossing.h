// Crossing threads. A Python thread reaches the objects of another thread (a vela.Object's property
// writes, setters and emissions; Qt signals emitted on another thread to Python callables) by one
// rule: the sending thread converts what it sends (a wrong value raises there), then stores it or
// queues it here; the receiving thread is told once, by one event, and drains everything pending
// for it in one pass under one hold of the interpreter lock, in the order it was queued. A pass
// stops after a slice of time and goes on at the next turn of the event loop, so a producer that
// outruns the receiver never takes the loop from timers, input and frames. At exit what is still
// queued is dropped.
#pragma once

#include <QObject>

#include <functional>

namespace vela {

// Work for the thread of a Qt object, queued by another thread. It runs on the object's thread
// with the interpreter lock held, in a callback scope (its errors are printed), unless the object
// is gone by then; it is destroyed there too, or dropped at exit.
using Crossing = std::function<void()>;

// Queues work for the thread of receiver after everything queued for that thread before. Called on
// any thread, with or without the interpreter lock, while receiver is known to live; once the
// interpreter closes, the work is dropped.
void crossTo(QObject *receiver, Crossing work);

// On a Python thread holding the interpreter lock, after it queued or stored something for another
// thread: if a thread waits for the lock to drain what was sent to it, the lock goes to it now,
// rather than at the end of the interpreter's switch interval, and comes back after its pass.
void handOverToDrains();

// What is still queued for any thread is dropped: as the application goes, and at exit, from where
// on nothing is queued any more.
void dropCrossings();

} // namespace vela
