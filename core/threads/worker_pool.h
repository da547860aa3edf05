// The worker pool: a few threads sharing one list of tasks. The search's
// helper threads, the parallel loop over a search's rows (core/threads/parallel.h)
// and molvex-search's batch of masses all run on it.
#pragma once

#include <cstddef>
#include <functional>

namespace molvex {

/// The threads to use for a request of `requested` (0: one per CPU the
/// calling thread may run on, as its affinity mask gives them: taskset, a
/// cgroup's cpuset or a Slurm allocation narrow it; all cores where the
/// system does not say; at least one).
unsigned workerThreads(unsigned requested);

/// Runs task(i) once for every i in [0, count), on the calling thread and
/// on up to threads - 1 helper threads (never more threads than tasks).
/// Each thread takes the lowest index not yet taken, so tasks start in
/// ascending order and a long one never holds up the rest. After each task
/// that the calling thread ran, afterEachOnCaller(done) is called there with
/// the number of tasks finished so far (for progress reports). Returns once
/// every task has ended.
///
/// A task (or afterEachOnCaller) that throws stops the pool: no further task
/// starts, every thread is joined, and the first exception is rethrown here,
/// on the calling thread. When the system gives fewer threads than asked
/// for, the tasks run on those it gives (at the least the calling thread).
void runTasks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
              const std::function<void(std::size_t)>& afterEachOnCaller = {});

} // namespace molvex
