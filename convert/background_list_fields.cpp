#include "convert/background_list_fields.h"

#include <cstring>
#include <utility>

namespace zeb {

BackgroundListFields::BackgroundListFields()
    : batches_(new Batch[kBatches]()), thread_([this] { Run(); }) {}

BackgroundListFields::~BackgroundListFields() {
  try {
    Drain();
  } catch (...) {
    // What the thread failed with was for the conversion, which has ended.
  }
  {
    std::lock_guard<platform::Mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundListFields::Submit() {
  if (BatchAt(filling_).size == 0) return;
  {
    std::lock_guard<platform::Mutex> lock(mutex_);
    submitted_ = filling_ + 1;
  }
  changed_.notify_all();
  ++filling_;
  // The next batch of the ring must have its fields laid before it is
  // filled again.
  if (filling_ - laid_ == kBatches) {
    WaitForDone(laid_ + 1);
    LayDone();
  }
  BatchAt(filling_).size = 0;
}

void BackgroundListFields::WaitForDone(std::size_t upto) {
  if (done_.load(std::memory_order_acquire) >= upto) return;
  std::unique_lock<platform::Mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_.load(std::memory_order_acquire) >= upto; });
}

void BackgroundListFields::LayDone() {
  const std::size_t done = done_.load(std::memory_order_acquire);
  while (laid_ < done) {
    Batch& batch = BatchAt(laid_);
    for (std::size_t i = 0; i < batch.size; ++i) {
      const Job& job = batch.jobs[i];
      if (job.fields != nullptr) std::memcpy(job.fields, job.made, kListCodeFieldsWidth);
    }
    // Counted as laid first: texts the host's lists fail to take (memory
    // running out) are not given twice.
    ++laid_;
    batch.pending.GiveToHostLists();
  }
}

void BackgroundListFields::BeforeBufferOut() {
  WaitForDone(beforeLastBufferOut_);
  LayDone();
  // The records of the buffer held back now go to the thread at once.
  Submit();
  beforeLastBufferOut_ = filling_;
}

void BackgroundListFields::Drain() {
  if (!queuedSinceDrain_) return;
  queuedSinceDrain_ = false;
  Submit();
  std::exception_ptr failure;
  {
    std::unique_lock<platform::Mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_.load(std::memory_order_acquire) == submitted_; });
    failure = std::exchange(failure_, nullptr);
  }
  LayDone();
  if (failure) std::rethrow_exception(failure);
}

void BackgroundListFields::Run() {
  std::size_t next = 0;
  std::unique_lock<platform::Mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || submitted_ > next; });
    if (submitted_ == next) return;
    const std::size_t upto = submitted_;
    // After a failure the rest of the records are left alone: the
    // conversion learns of it at the next drain.
    bool failed = failure_ != nullptr;
    lock.unlock();
    for (; next < upto; ++next) {
      if (!failed) {
        try {
          Batch& batch = BatchAt(next);
          for (std::size_t i = 0; i < batch.size; ++i) Do(batch.jobs[i], batch.pending);
        } catch (...) {
          failed = true;
          const std::lock_guard<platform::Mutex> failing(mutex_);
          failure_ = std::current_exception();
        }
      }
      done_.store(next + 1, std::memory_order_release);
    }
    // Taken before the wake-up, so a caller that found the batches not yet
    // done is waiting by now.
    lock.lock();
    changed_.notify_all();
  }
}

void BackgroundListFields::Do(Job& job, PendingListTexts& pending) {
  namespace g = activity_record;
  const std::string_view contractor(job.contractor, job.contractorSize);
  const std::string_view area(job.area, job.areaSize);
  const ListCodePositions positions = CollectDerivedCodeValues(
      contractor, area, std::string_view(job.userTag, g::kUserTag.width), pending);
  (void)BuildListCodeFields(std::string_view(job.identifier, g::kIdentifier.width), contractor,
                            area, positions, job.made);
}

}  // namespace zeb
