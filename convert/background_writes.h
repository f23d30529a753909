// Writes of the network files on a helper thread, and the removal of the
// previous run's files on another, so the kernel's share of the work runs
// beside the formatting and the first writes do not wait for the removals.
// One object per conversion: its threads start with it and are joined when
// it is destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"

namespace zeb {

class BackgroundWrites {
 public:
  // The size of every buffer handed out.
  static constexpr std::size_t kBufferSize = 1024 * 1024;

  // Starts the threads; std::system_error when not even the writing one can
  // be had (without the other, removals are queued with the writes).
  BackgroundWrites();
  // Waits for every queued write and removal, then joins the threads.
  ~BackgroundWrites();
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  // A buffer of kBufferSize bytes to fill.
  std::unique_ptr<char[]> TakeBuffer();
  // Gives a buffer that is no longer needed back for reuse.
  void ReturnBuffer(std::unique_ptr<char[]> buffer);
  // Queues the first `size` bytes of `buffer` for `file` (waits while the
  // queue is full); sets `*failed` when the write does not write them all.
  // The buffer comes back for reuse after the write.
  void Write(std::FILE* file, std::unique_ptr<char[]> buffer, std::size_t size,
             std::atomic<bool>* failed);
  // Queues the removal of the file at `path` (a failure is ignored). The
  // removals begin with the first write queued (or Drain): under Wine a
  // file is deleted by Wine's server, which answers no other call of the
  // process meanwhile (some 15 ms for a file of 100 MB), so the caller
  // first sets every file aside and creates the new ones, which all go
  // through the server, and the removals then run beside the formatting,
  // which needs it no more.
  void Remove(std::string path);
  // Returns when every write and removal queued so far is done.
  void Drain();

 private:
  struct Job {
    std::FILE* file;  // null: remove `path`
    std::unique_ptr<char[]> buffer;
    std::size_t size;
    std::atomic<bool>* failed;
    std::string path;
  };
  void Run();
  void RunRemovals();
  // Lets the removing thread begin; called with the lock held. True when it
  // had not yet, and is to be woken.
  bool BeginRemovals();

  // Writes queued at most: the formatting waits beyond, so memory stays
  // bounded however slow the disk.
  static constexpr std::size_t kMaxQueued = 4;
  platform::Mutex mutex_;
  // Each side waits on its own, so a wake-up reaches only the side that has
  // something to do: the writing thread for a job, the removing one for a
  // removal, the caller for room in the queue or the end of the work.
  platform::ConditionVariable jobQueued_;
  platform::ConditionVariable removalQueued_;
  platform::ConditionVariable jobDone_;
  std::deque<Job> jobs_;
  std::vector<std::unique_ptr<char[]>> free_;
  std::deque<std::string> removals_;  // for remover_, when it runs
  int busy_ = 0;                      // jobs and removals taken by a thread, not yet done
  bool removalsBegun_ = false;        // the first write (or a drain) has come
  bool stopping_ = false;
  std::thread thread_;
  std::thread remover_;
};

}  // namespace zeb
