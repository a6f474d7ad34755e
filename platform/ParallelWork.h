#pragma once

#include <QtGlobal>

#include <functional>

// Work on large documents (decoding, finding lines, wrapping) split into
// independent pieces that several threads share. Each piece writes only its
// own results, so the outcome does not depend on how many threads run or in
// which order the pieces finish.

// Threads that share the work, the calling one included (1 on a machine with
// one core).
int parallelThreads();

// Runs work(i) for every i in [0, count) on a few pool threads and the
// calling thread, and returns when all have finished. An exception thrown by
// work is rethrown here once every piece has ended. work must be safe to call
// from several threads at once.
void runInParallel(qsizetype count, const std::function<void(qsizetype)> &work);
