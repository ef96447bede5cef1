#include "bridge/signal.h"

#include "bridge/casters.h"
#include "bridge/method.h"
#include "bridge/wrappers.h"
#include "convert/qtvalue.h"
#include "crossing/crossing.h"

#include <QThread>

#include <memory>
#include <vector>

using namespace vela;

namespace {

// The wrapper Python still has of an object, or None; never a new one, which could not follow an
// object in the middle of its destruction. (A wrapper lets go of its object in its own connection
// to destroyed, usually made before any other, so this is mostly None.)
py::object existingWrapper(const QObject *object)
{
    py::object found = py::none();
    internals::forEachInstance(object, [&found](PyObject *instance) {
        if (found.is_none() && isWrapper(instance))
            found = py::reinterpret_borrow<py::object>(instance);
    });
    return found;
}

int receiveIndex()
{
    static const int index = Connection::staticMetaObject.indexOfMethod("receive()");
    return index;
}

} // namespace

CallableConnection::CallableConnection(QObject *sender, const QMetaMethod &signal, py::object callable)
    : callable_(std::move(callable)), signal_(signal),
      senderDying_(signal.enclosingMetaObject() == &QObject::staticMetaObject && signal.name() == "destroyed")
{
    requireCallable(callable_.ref());
    qtConnection_ = QMetaObject::connect(sender, signal.methodIndex(), this, receiveIndex(), Qt::DirectConnection);
}

CallableConnection::~CallableConnection()
{
    QObject::disconnect(qtConnection_);
}

int CallableConnection::qt_metacall(QMetaObject::Call call, int id, void **argv)
{
    if (call == QMetaObject::InvokeMetaMethod && id == receiveIndex()) {
        deliver(argv);
        return -1;
    }
    return Connection::qt_metacall(call, id, argv);
}

void CallableConnection::deliver(void **argv)
{
    // argv holds the addresses of the arguments from argv[1] on.
    if (thread() == QThread::currentThread())
        return call([argv](int i) { return static_cast<const void *>(argv[i + 1]); });
    // Emitted on another thread: the callable runs on the thread of its sender's tree, with copies of
    // the arguments by their declared types taken while the emission still owns them. Whether this
    // connection still exists then is for its own thread to tell.
    const int count = signal_.parameterCount();
    std::vector<QVariant> arguments;
    arguments.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(qtValueStorage(signal_.parameterType(i), argv[i + 1]));
    crossTo(this, [this, arguments = std::move(arguments)]() mutable {
        call([this, &arguments](int i) {
            return static_cast<const void *>(qtValueAddress(arguments[size_t(i)], signal_.parameterType(i)));
        });
    });
}

template <class Address>
void CallableConnection::call(Address address)
{
    callFromQt([&] {
        const int count = signal_.parameterCount();
        py::tuple args(count);
        withNote([&] {
            for (int i = 0; i < count; ++i)
                args[size_t(i)] = senderDying_ ? existingWrapper(*static_cast<QObject *const *>(address(i)))
                                               : qtValueToPython(signal_.parameterType(i), address(i));
        }, [&] { // the sender is the parent of this object's Connections parent
            return "while delivering " + signal_.methodSignature().toStdString() + " of " + describeObject(*parent()->parent());
        });
        // A callable that disconnects itself deletes this connection while it runs.
        const py::object callable = callable_.get();
        if (!py::reinterpret_steal<py::object>(PyObject_Call(callable.ptr(), args.ptr(), nullptr)))
            throw py::error_already_set();
    });
}

namespace vela {

namespace {

Connections *connectionsOf(QObject *sender)
{
    return sender->findChild<Connections *>(QString(), Qt::FindDirectChildrenOnly);
}

SignalConnection connect(const Signal &self, py::object callable)
{
    QObject *sender = liveTarget(self.object, "Signal", self.signal);
    Connections *connections = connectionsOf(sender);
    if (!connections) {
        connections = new Connections;
        connections->setParent(sender);
    }
    auto connection = std::make_unique<CallableConnection>(sender, self.signal, std::move(callable));
    connection->setParent(connections);
    return SignalConnection{connection.release()};
}

bool disconnectCallable(const Signal &self, py::handle callable)
{
    Connections *connections = connectionsOf(liveTarget(self.object, "Signal", self.signal));
    if (!connections)
        return false;
    int removed = 0;
    // Every Connection is a CallableConnection.
    for (Connection *connection : connections->findChildren<Connection *>()) {
        if (static_cast<CallableConnection *>(connection)->callable().ref().is(callable)) {
            delete connection;
            ++removed;
        }
    }
    return removed > 0;
}

py::object emitSignal(const Signal &self, const py::args &args, const py::kwargs &kwargs)
{
    callMetaMethod(liveTarget(self.object, "Signal", self.signal), self.signal, args, kwargs);
    return py::none();
}

int disconnectAll(const Signal &self)
{
    QObject *sender = liveTarget(self.object, "Signal", self.signal);
    Connections *connections = connectionsOf(sender);
    if (!connections)
        return 0;
    const int count = connections->findChildren<Connection *>().size();
    delete connections;
    return count;
}

// What an emission hands the coroutine that awaited it: None for no argument, the argument for one,
// a tuple for more.
py::object emissionResult(const py::args &args)
{
    if (args.empty())
        return py::none();
    return args.size() == 1 ? py::object(args[0]) : py::object(args);
}

// Awaiting a signal waits for its next emission on the running asyncio loop; a sender deleted first
// fails the wait instead of leaving it pending forever. Either way both connections go.
py::object awaitEmission(const Signal &self)
{
    QObject *sender = liveTarget(self.object, "Signal", self.signal);
    py::module_ asyncio = py::module_::import("asyncio");
    py::object loop = withNote([&] { return asyncio.attr("get_running_loop")(); }, [&] {
        return "awaiting " + self.signal.methodSignature().toStdString() + " of " + describeObject(*sender)
            + ": run the coroutine with vela.run(...) or another running asyncio loop";
    });
    py::object future = loop.attr("create_future")();
    auto connections = std::make_shared<std::vector<SignalConnection>>();
    auto disconnect = [connections] {
        for (const SignalConnection &connection : *connections)
            delete connection.target.data();
        connections->clear();
    };
    auto settle = [asyncio, loop, future, disconnect](py::object method, py::object value) {
        disconnect();
        py::object settleNow = py::cpp_function([future, method](py::object value) {
            if (!future.attr("done")().cast<bool>())
                future.attr(method)(value);
        });
        // The emission may come on another thread, where the loop is touched only threadsafe.
        if (asyncio.attr("_get_running_loop")().is(loop))
            settleNow(value);
        else
            loop.attr("call_soon_threadsafe")(settleNow, value);
    };
    const std::string deleted = std::string(self.signal.name().constData()) + " of " + describeObject(*sender)
        + ": the object was deleted before it emitted";
    static const QMetaMethod destroyed = QMetaMethod::fromSignal(&QObject::destroyed);
    connections->push_back(connect(self, py::cpp_function([settle](py::args args) {
        settle(py::str("set_result"), emissionResult(args));
    })));
    connections->push_back(connect(Signal{self.object, destroyed}, py::cpp_function([settle, deleted](py::args) {
        settle(py::str("set_exception"), py::reinterpret_borrow<py::object>(PyExc_RuntimeError)(deleted));
    })));
    future.attr("add_done_callback")(py::cpp_function([disconnect](py::handle) { disconnect(); }));
    return future.attr("__await__")();
}

constexpr char signalSignature[] = "(self: vela_.types.Signal, *args, **kwargs) -> None";

} // namespace

void registerSignal(py::module_ &types)
{
    py::class_<Signal> signal(types, "Signal");
    signal.def("__call__", [](const Signal &self, py::args args, py::kwargs kwargs) { emitSignal(self, args, kwargs); })
        .def("connect", connect)
        .def("disconnect", disconnectCallable)
        .def("disconnect", disconnectAll)
        .def("__await__", awaitEmission);
    overrideSlots(signal, callThroughSlot<Signal, emitSignal, signalSignature>);

    py::class_<SignalConnection>(types, "SignalConnection")
        .def("disconnect", [](SignalConnection &self) {
            delete self.target.data();
            self.target.clear();
        });
}

} // namespace vela
