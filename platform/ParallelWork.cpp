/*
 * Spreads numbered pieces of work over a shared thread pool and the calling thread. Each thread
 * draws the next index from one atomic counter until none is left, so faster threads take more
 * pieces. The caller waits for the count of finished pieces, not for the helpers, and then
 * rethrows the first recorded exception.
 */
#include "platform/ParallelWork.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// More threads gain little: the work is bound by memory long before.
constexpr int maxThreads = 8;

QThreadPool &workPool()
{
    // Never destroyed: its idle threads must not be joined while static
    // objects are torn down at exit.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        // One fewer than the sharing threads, since the caller works too: 8 threads need 7 here.
        p->setMaxThreadCount(std::max(1, parallelThreads() - 1));
        return p;
    }();
    return *pool;
}

struct SharedWork
{
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> done{0};
    qsizetype count = 0;
    // Points to the caller's function, valid only until runInParallel returns.
    const std::function<void(qsizetype)> *work = nullptr;
    std::mutex failureLock;
    std::exception_ptr failure;
};

void takePieces(SharedWork &s)
{
    for (;;) {
        const qsizetype i = s.next.fetch_add(1);
        if (i >= s.count)
            return; // a helper that starts late touches nothing else
        try {
            (*s.work)(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(s.failureLock);
            if (!s.failure)
                s.failure = std::current_exception();
        }
        // Failed pieces count as well; otherwise the caller would wait forever.
        if (s.done.fetch_add(1) + 1 == s.count)
            s.done.notify_all();
    }
}

} // namespace

int parallelThreads()
{
    static const int threads = std::clamp(QThread::idealThreadCount(), 1, maxThreads);
    return threads;
}

void runInParallel(qsizetype count, const std::function<void(qsizetype)> &work)
{
    if (count <= 0)
        return;
    const qsizetype helpers = std::min<qsizetype>(count, parallelThreads()) - 1;
    if (helpers <= 0) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    // Shared ownership, because a queued helper may start after the caller has returned.
    auto shared = std::make_shared<SharedWork>();
    shared->count = count;
    shared->work = &work;
    QThreadPool &pool = workPool();
    for (qsizetype h = 0; h < helpers; ++h)
        pool.start([shared] { takePieces(*shared); });
    // The caller can finish every piece alone if the pool is busy.
    takePieces(*shared);
    for (qsizetype d = shared->done.load(); d < count; d = shared->done.load())
        shared->done.wait(d);
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}
