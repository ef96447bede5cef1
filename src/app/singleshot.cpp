#include "app/singleshot.h"

#include "convert/carried.h"
#include "convert/errors.h"
#include "process/process.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vela {

namespace {

// Calls a single-shot callable and lets it go, under one hold of the lock.
void fire(Carried &function)
{
    callFromQt([&] {
        py::object callable = function.get();
        function.reset();
        callable();
    });
}

// Shots posted by threads that run no event loop queue in the process's state, and one drain on the
// application's thread takes them all, holding the lock once per batch instead of several times per
// shot, so a flood from a busy worker neither starves the application's thread nor loses a shot.
std::vector<QueuedShot> takeQueuedShots()
{
    Process &state = process();
    std::lock_guard<std::mutex> lock(state.queuedShotsMutex);
    return std::exchange(state.queuedShots, {});
}

using Shots = std::vector<std::shared_ptr<Carried>>;

// Calls the shots in order under one hold of the lock.
void fireAll(const Shots &shots)
{
    withInterpreter([&] {
        for (const std::shared_ptr<Carried> &shot : shots)
            fire(*shot);
    });
}

void drainQueuedShots()
{
    std::vector<QueuedShot> batch = takeQueuedShots();
    // Delayed shots of one delay share one timer, which takes the lock once for all of them: taken
    // once per shot, the lock is won back from busy Python threads only every switch interval.
    std::vector<std::pair<QueuedShot, Shots>> delayed;
    Shots now;
    for (QueuedShot &shot : batch) {
        if (shot.msec == 0) {
            now.push_back(std::move(shot.function));
            continue;
        }
        auto group = std::find_if(delayed.begin(), delayed.end(), [&shot](const auto &g) {
            return g.first.msec == shot.msec && g.first.type == shot.type;
        });
        if (group == delayed.end())
            group = delayed.insert(delayed.end(), {QueuedShot{shot.msec, shot.type, nullptr}, Shots()});
        group->second.push_back(std::move(shot.function));
    }
    fireAll(now);
    for (auto &group : delayed)
        QTimer::singleShot(group.first.msec, group.first.type, [shots = std::move(group.second)] { fireAll(shots); });
}

} // namespace

void singleShot(int msec, py::object callable)
{
    requireCallable(callable);
    // Qt refuses a negative delay with a warning and never runs the shot: it is past, so at once.
    msec = std::max(msec, 0);
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application no event loop would ever run the shot.
    if (!app)
        throw std::runtime_error("QTimer.single_shot: create the application first");
    const Qt::TimerType type = msec >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer;
    auto function = std::make_shared<Carried>(std::move(callable));
    if (QThread::currentThread() != app->thread()) {
        // A worker thread runs no event loop: the shot starts on the application's thread.
        Process &state = process();
        bool first;
        {
            std::lock_guard<std::mutex> lock(state.queuedShotsMutex);
            first = state.queuedShots.empty();
            state.queuedShots.push_back({msec, type, std::move(function)});
        }
        if (first)
            QMetaObject::invokeMethod(app, &drainQueuedShots, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(msec, type, [function = std::move(function)] { fire(*function); });
}

void dropQueuedShots() { takeQueuedShots(); }

} // namespace vela
