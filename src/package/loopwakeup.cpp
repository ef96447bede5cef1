#include "package/loopwakeup.h"

#include "convert/errors.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include <pybind11/stl.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vela {

namespace {

constexpr double never = std::numeric_limits<double>::infinity();

// Calls the loop's pass when its selector's descriptor becomes readable, when the instant set for
// its next timer comes, or at the next turn of Qt's loop. The instant is kept by a timerfd, so a
// wait of half a millisecond is not rounded to Qt's whole milliseconds.
//
// Python code that Qt calls outside a pass (a QML handler, a Qt signal) may give the loop work:
// when the outermost such call ends, the loop is woken if it has callbacks ready, a timer earlier
// than the one set, or was told to stop. It reads, of asyncio's BaseEventLoop, _selector, _ready,
// _scheduled (a heap of handles with _when) and _stopping, and calls _run_passes.
class LoopWakeup final : public CallbacksObserver {
public:
    explicit LoopWakeup(py::object loop) : loop_(std::move(loop))
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            throw std::runtime_error("vela.EventLoop: create the application first");
        if (QThread::currentThread() != app->thread())
            throw std::runtime_error("vela.EventLoop: run it on the application's thread");
        int selectorFd = loop_.attr("_selector").attr("fileno")().cast<int>();
        timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timerFd_ < 0) {
            PyErr_SetFromErrno(PyExc_OSError);
            throw py::error_already_set();
        }
        ready_ = std::make_unique<QSocketNotifier>(selectorFd, QSocketNotifier::Read);
        timer_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
        QObject::connect(ready_.get(), &QSocketNotifier::activated, [this] { fire(); });
        QObject::connect(timer_.get(), &QSocketNotifier::activated, [this] {
            uint64_t expirations;
            if (read(timerFd_, &expirations, sizeof expirations) > 0)
                fire();
        });
        soon_.setSingleShot(true);
        soon_.setInterval(0);
        QObject::connect(&soon_, &QTimer::timeout, [this] { fire(); });
        previousObserver_ = observeCallbacks(this);
    }

    ~LoopWakeup() { close(); }

    LoopWakeup(const LoopWakeup &) = delete;
    LoopWakeup &operator=(const LoopWakeup &) = delete;

    // when is time.monotonic()'s clock, in seconds; None disarms.
    void wakeAt(std::optional<double> when)
    {
        if (timerFd_ < 0)
            return;
        armedAt_ = when.value_or(never);
        itimerspec spec{};
        if (when) {
            double seconds = std::max(*when, 1e-9); // an instant of zero would disarm
            spec.it_value.tv_sec = time_t(seconds);
            spec.it_value.tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
        }
        timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    }

    void wakeSoon()
    {
        if (timerFd_ >= 0 && !soon_.isActive())
            soon_.start();
    }

    void close()
    {
        if (timerFd_ < 0)
            return;
        observeCallbacks(previousObserver_);
        ready_.reset();
        timer_.reset();
        soon_.stop();
        ::close(timerFd_);
        timerFd_ = -1;
        loop_ = py::none();
    }

    void outermostCallbackEnded() noexcept override
    {
        if (firing_ || timerFd_ < 0)
            return; // a pass sets the next wake-up itself
        PyObject *type, *value, *trace; // an error on its way to its handler stays as it is
        PyErr_Fetch(&type, &value, &trace);
        try {
            if (hasWork())
                wakeSoon();
        } catch (...) {
            PyErr_Clear();
            wakeSoon();
        }
        PyErr_Restore(type, value, trace);
    }

private:
    bool hasWork() const
    {
        if (py::len(loop_.attr("_ready")) > 0 || py::bool_(loop_.attr("_stopping")))
            return true;
        py::object scheduled = loop_.attr("_scheduled");
        return py::len(scheduled) > 0 && scheduled[py::int_(0)].attr("_when").cast<double>() < armedAt_;
    }

    // asyncio's pass is not re-entrant: a Qt loop nested in a callback (a modal dialog) keeps Qt
    // running, but the pass waits for the outer one to end. The notifiers, which fire for as long as
    // their descriptor is readable, pause meanwhile rather than spin.
    void fire()
    {
        if (firing_) {
            setWatching(false);
            missed_ = true;
            return;
        }
        firing_ = true;
        callFromQt([this] { loop_.attr("_run_passes")(); });
        firing_ = false;
        if (missed_) {
            missed_ = false;
            setWatching(true);
        }
    }

    void setWatching(bool on)
    {
        if (ready_)
            ready_->setEnabled(on);
        if (timer_)
            timer_->setEnabled(on);
    }

    py::object loop_;
    int timerFd_ = -1;
    double armedAt_ = never;
    std::unique_ptr<QSocketNotifier> ready_;
    std::unique_ptr<QSocketNotifier> timer_;
    QTimer soon_;
    CallbacksObserver *previousObserver_ = nullptr;
    bool firing_ = false;
    bool missed_ = false;
};

} // namespace

void registerLoopWakeup(py::module_ &module)
{
    py::class_<LoopWakeup>(module, "LoopWakeup", "Runs an asyncio loop's passes from Qt's event loop.")
        .def(py::init<py::object>(), py::arg("loop"))
        .def("wake_at", &LoopWakeup::wakeAt, py::arg("when"))
        .def("wake_soon", &LoopWakeup::wakeSoon)
        .def("close", &LoopWakeup::close);
    module.def("has_application", [] { return QCoreApplication::instance() != nullptr; });
}

} // namespace vela
