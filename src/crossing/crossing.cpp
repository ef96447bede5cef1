#include "crossing/crossing.h"

#include "convert/errors.h"
#include "process/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <deque>
#include <mutex>
#include <utility>

namespace vela {

namespace {

// How long one pass holds the receiving thread: a small part of a frame, so that a 16 ms timer
// keeps its ticks however much is queued.
constexpr qint64 passNanoseconds = 2'000'000;

struct Queued {
    QPointer<QObject> receiver;
    Crossing work;
};

} // namespace

// The queue of one receiving thread, an object of that thread to which the one drain event goes.
class Mailbox final : public QObject {
public:
    // Any thread.
    void post(QObject *receiver, Crossing work)
    {
        bool tell;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            pending_.push_back({receiver, std::move(work)});
            tell = !told_;
            told_ = true;
        }
        if (tell)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    // Any thread: what is queued, no longer to run; the next post tells the thread again.
    std::deque<Queued> take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        told_ = false;
        return std::exchange(pending_, {});
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        drain();
        return true;
    }

private:
    // On the mailbox's thread: what is queued, in order, for one slice of time; the rest waits for
    // the next turn of the event loop, which Qt gives to events posted during this one only after
    // the timers and input already waiting. The work is taken one at a time, so that a nested
    // event loop that a handler runs drains on, in the same order.
    void drain()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            told_ = false; // what is posted from now on tells again
        }
        // Producers see the wait and let the lock go at once (handOverToDrains).
        std::atomic<int> &waiting = process().drainsWaiting;
        waiting.fetch_add(1);
        const bool ran = withInterpreter([&] {
            waiting.fetch_sub(1);
            QElapsedTimer pass;
            pass.start();
            while (pass.nsecsElapsed() < passNanoseconds) {
                Queued next;
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    if (pending_.empty())
                        break;
                    next = std::move(pending_.front());
                    pending_.pop_front();
                }
                if (next.receiver)
                    callFromQt(next.work);
            }
        });
        if (!ran) { // the interpreter has closed: nothing queued runs any more
            waiting.fetch_sub(1);
            take();
            return;
        }
        bool again;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            again = !pending_.empty() && !told_;
            told_ = told_ || again;
        }
        if (again)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    std::mutex mutex_;
    std::deque<Queued> pending_; // under mutex_
    bool told_ = false;          // under mutex_: a drain event is on its way
};

namespace {

// Lets go of work that will not run, with the interpreter lock held while the interpreter runs.
void drop(std::deque<Queued> dropped)
{
    withInterpreter([&] { dropped.clear(); });
}

// The mailbox of a thread, made on the first crossing to it; the caller holds mailboxesMutex. A
// thread that ends takes its mailbox with it; the application's thread keeps its own to the end of
// the process.
Mailbox &mailboxOf(QThread *thread)
{
    Process &state = process();
    Mailbox *&mailbox = state.mailboxes[thread];
    if (!mailbox) {
        mailbox = new Mailbox;
        mailbox->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, mailbox, [thread, mailbox] {
            Process &state = process();
            {
                const std::lock_guard<std::mutex> lock(state.mailboxesMutex);
                state.mailboxes.erase(thread);
            }
            // Not under the mutex: dropping takes the interpreter lock, which posters may hold as
            // they take the mutex.
            drop(mailbox->take());
            mailbox->deleteLater();
        }, Qt::DirectConnection);
    }
    return *mailbox;
}

} // namespace

void crossTo(QObject *receiver, Crossing work)
{
    if (!interpreterAlive())
        return;
    // Under the mutex, so that the receiver's thread cannot end and delete its mailbox meanwhile.
    Process &state = process();
    const std::lock_guard<std::mutex> lock(state.mailboxesMutex);
    mailboxOf(receiver->thread()).post(receiver, std::move(work));
}

void handOverToDrains()
{
    std::atomic<int> &waiting = process().drainsWaiting;
    if (waiting.load(std::memory_order_relaxed) == 0)
        return;
    // Let go of the lock until a waiting drain has it: released alone, it would most often be
    // taken back by this thread before the waiting one wakes up.
    withLockReleased([&] {
        QElapsedTimer handing;
        handing.start();
        while (waiting.load() > 0 && handing.nsecsElapsed() < passNanoseconds)
            QThread::yieldCurrentThread();
    });
}

void dropCrossings()
{
    Process &state = process();
    std::deque<Queued> dropped;
    {
        // Under the mutex, so that no thread that ends meanwhile deletes a mailbox.
        const std::lock_guard<std::mutex> lock(state.mailboxesMutex);
        for (const auto &entry : state.mailboxes)
            for (Queued &queued : entry.second->take())
                dropped.push_back(std::move(queued));
    }
    drop(std::move(dropped));
}

} // namespace vela
