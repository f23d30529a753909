/*
 * Runs file writes and removals on up to two helper threads, fed from queues under one mutex. The
 * caller takes a buffer, fills it and passes it to Write; Run writes it out and puts it on the
 * free list for the next TakeBuffer. A single thread takes jobs in queue order, so the buffers of
 * one file land in the order they were queued. Drain must return before a caller relies on a
 * failure flag or closes a file.
 */
#include "convert/background_writes.h"

#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace zeb {

// Run may start at once: the mutex, conditions and queues are declared before thread_, so they
// already exist.
BackgroundWrites::BackgroundWrites() : thread_([this] { Run(); }) {
  try {
    remover_ = std::thread([this] { RunRemovals(); });
  } catch (const std::system_error&) {
    // Removals go with the writes.
  }
}

BackgroundWrites::~BackgroundWrites() {
  Drain();
  {
    std::lock_guard<platform::Mutex> lock(mutex_);
    stopping_ = true;
  }
  jobQueued_.notify_all();
  removalQueued_.notify_all();
  thread_.join();
  if (remover_.joinable()) remover_.join();
}

std::unique_ptr<char[]> BackgroundWrites::TakeBuffer() {
  {
    std::lock_guard<platform::Mutex> lock(mutex_);
    if (!free_.empty()) {
      std::unique_ptr<char[]> buffer = std::move(free_.back());
      free_.pop_back();
      return buffer;
    }
  }
  // Allocated outside the lock, and the bytes are left uninitialized.
  return std::unique_ptr<char[]>(new char[kBufferSize]);
}

void BackgroundWrites::ReturnBuffer(std::unique_ptr<char[]> buffer) {
  if (buffer == nullptr) return;
  std::lock_guard<platform::Mutex> lock(mutex_);
  free_.push_back(std::move(buffer));
}

bool BackgroundWrites::BeginRemovals() {
  if (removalsBegun_) return false;
  removalsBegun_ = true;
  return true;
}

void BackgroundWrites::Write(std::FILE* file, std::unique_ptr<char[]> buffer, std::size_t size,
                             std::atomic<bool>* failed) {
  bool wakeRemover = false;
  {
    std::unique_lock<platform::Mutex> lock(mutex_);
    // The job being written has already left the queue, so with four waiting, up to five buffers
    // are in use here.
    jobDone_.wait(lock, [this] { return jobs_.size() < kMaxQueued; });
    jobs_.push_back(Job{file, std::move(buffer), size, failed, std::string()});
    wakeRemover = BeginRemovals();
  }
  jobQueued_.notify_one();
  if (wakeRemover) removalQueued_.notify_one();
}

void BackgroundWrites::Remove(std::string path) {
  std::unique_lock<platform::Mutex> lock(mutex_);
  if (remover_.joinable()) {
    removals_.push_back(std::move(path));
    lock.unlock();
    removalQueued_.notify_one();
  } else {
    jobDone_.wait(lock, [this] { return jobs_.size() < kMaxQueued; });
    jobs_.push_back(Job{nullptr, nullptr, 0, nullptr, std::move(path)});
    lock.unlock();
    jobQueued_.notify_one();
  }
}

void BackgroundWrites::Drain() {
  std::unique_lock<platform::Mutex> lock(mutex_);
  // Without this, removals queued with no write after them would never start and the wait below
  // would not end.
  if (BeginRemovals()) removalQueued_.notify_one();
  jobDone_.wait(lock, [this] { return jobs_.empty() && removals_.empty() && busy_ == 0; });
}

void BackgroundWrites::Run() {
  std::unique_lock<platform::Mutex> lock(mutex_);
  for (;;) {
    jobQueued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Counted before the lock is released, or Drain could see an empty queue while this job is
    // still being written.
    ++busy_;
    lock.unlock();
    if (job.file == nullptr) {
      (void)platform::RemoveFile(job.path);
    } else if (job.size > 0 && std::fwrite(job.buffer.get(), 1, job.size, job.file) != job.size) {
      // Set before busy_ drops, so the flag is settled once Drain returns.
      job.failed->store(true);
    }
    lock.lock();
    --busy_;
    if (job.buffer != nullptr) free_.push_back(std::move(job.buffer));
    jobDone_.notify_all();
  }
}

void BackgroundWrites::RunRemovals() {
  std::unique_lock<platform::Mutex> lock(mutex_);
  for (;;) {
    // Removals queued before the first write stay put until removalsBegun_ is set.
    removalQueued_.wait(lock,
                        [this] { return stopping_ || (removalsBegun_ && !removals_.empty()); });
    if (removals_.empty()) return;  // stopping, nothing left
    const std::string path = std::move(removals_.front());
    removals_.pop_front();
    ++busy_;
    lock.unlock();
    (void)platform::RemoveFile(path);
    lock.lock();
    --busy_;
    jobDone_.notify_all();
  }
}

}  // namespace zeb
