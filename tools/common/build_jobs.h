// The issue builder's threads: independent jobs (chunks, pictures) spread over a few cores.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

namespace qvbuild {

// QV_BUILD_THREADS when it is set to a number from 1 (everything on the calling thread) to 64,
// else the machine's cores, at most 8: past that the build waits on its longest single job.
inline unsigned BuildThreads() {
  if (const char* setting = std::getenv("QV_BUILD_THREADS")) {
    const long n = std::strtol(setting, nullptr, 10);
    if (n >= 1 && n <= 64) return static_cast<unsigned>(n);
  }
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Calls job(k) once for every k below count, on up to BuildThreads() threads, the calling one
// among them; each thread takes the next k in order when it is free. A job writes only its own
// result, so what the jobs make together is the same for every number of threads.
template <typename Job>
void ForEachJob(size_t count, const Job& job) {
  const size_t threads = std::min<size_t>(BuildThreads(), count);
  if (threads <= 1) {
    for (size_t k = 0; k < count; ++k) job(k);
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) job(k);
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
}

}  // namespace qvbuild
