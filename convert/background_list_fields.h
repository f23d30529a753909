// Quorl runs: the list values of the usual activity records collected, and
// the code fields of their activity lines made from the positions, on a
// helper thread while the calling thread goes on with the next records. One
// object per conversion: its thread starts with it and is joined when it is
// destroyed. The calling thread lays the fields made into the lines, and
// gives the host's lists their new texts, batch by batch in record order,
// so the helper thread writes to nothing but its own results and the
// module's list indexes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "convert/layouts.h"
#include "platform/sync.h"
#include "text/scan.h"

namespace zeb {

class BackgroundListFields {
 public:
  // Starts the thread; std::system_error when none can be had.
  BackgroundListFields();
  // Drains, then joins the thread.
  ~BackgroundListFields();
  BackgroundListFields(const BackgroundListFields&) = delete;
  BackgroundListFields& operator=(const BackgroundListFields&) = delete;

  // Queues the values of one usual activity record (the views need not
  // outlive the call). Its code fields (kListCodeFieldsWidth characters) are
  // laid at `fields` unless that is null, during this call or a later one,
  // at the latest by the next Drain, or the second BeforeBufferOut after it.
  // Inline: it runs once per record, and a call would take its four views
  // through memory in the Windows calling convention.
  void Queue(std::string_view identifier, std::string_view contractor, std::string_view area,
             std::string_view userTag, char* fields);
  // For an activity file that holds a full buffer back until the next one
  // is full (TextWriter::HoldFullBuffers): called before a buffer of it goes
  // out. Lays the fields of every record queued before the last call, so
  // the buffer held back then, which goes out now, is complete; waits only
  // when the thread has not come to them yet.
  void BeforeBufferOut();
  // Returns when every record queued so far is done, its fields laid, and
  // the host's lists hold the new texts: the lists are the caller's again.
  // Rethrows what the thread failed with (memory running out). Cheap when
  // nothing was queued since the last.
  void Drain();

 private:
  // One record's values, copied (the record's block may be read over before
  // the thread comes to it), and the fields the thread makes of them.
  struct Job {
    char* fields;
    char identifier[activity_record::kIdentifier.width];
    char userTag[activity_record::kUserTag.width];
    char contractor[activity_record::kContractor.width];
    char area[activity_record::kArea.width];
    std::uint8_t contractorSize;
    std::uint8_t areaSize;
    char made[kListCodeFieldsWidth];
  };
  // Records handed over at a time: the lock and the wake-up are paid once per
  // batch, not per record.
  static constexpr std::size_t kBatchSize = 256;
  struct Batch {
    Job jobs[kBatchSize];
    std::size_t size;
    // Texts new to the lists from these records: the thread's until the
    // batch is done, then given to the host's lists as the fields are laid.
    PendingListTexts pending;
  };
  // A ring of batches: the caller fills one while the thread works through
  // those handed over, with room enough that either side seldom waits for
  // the other (a wake-up is dear under Wine, where it goes through the
  // server). Fields are laid at most this many batches after their lines:
  // 6,144 records, fewer than the lines of an Activity.Tmp buffer, so the
  // buffer held back is complete by the time it goes out.
  static constexpr std::size_t kBatches = 24;

  Batch& BatchAt(std::size_t number) { return batches_[number % kBatches]; }
  // Copies `value` (at most `width` characters) to `area`; its size.
  static std::uint8_t CopyValue(std::string_view value, char* area, std::size_t width);
  // Hands the batch being filled over, unless it is empty.
  void Submit();
  // Lays the fields of every batch the thread has done and gives the host's
  // lists their texts.
  void LayDone();
  // Waits until the thread has done the batches numbered below `upto`.
  void WaitForDone(std::size_t upto);
  void Run();
  void Do(Job& job, PendingListTexts& pending);

  std::unique_ptr<Batch[]> batches_;
  // The caller's: the batch being filled, and the first whose fields are not
  // laid yet (batches are numbered from 0 on and never again).
  std::size_t filling_ = 0;
  std::size_t laid_ = 0;
  // The batches numbered below it hold every record queued before the
  // last BeforeBufferOut.
  std::size_t beforeLastBufferOut_ = 0;
  bool queuedSinceDrain_ = false;
  // Batches the thread has done.
  std::atomic<std::size_t> done_{0};
  platform::Mutex mutex_;
  platform::ConditionVariable changed_;
  std::size_t submitted_ = 0;  // batches handed over
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

inline std::uint8_t BackgroundListFields::CopyValue(std::string_view value, char* area,
                                                    std::size_t width) {
  if (value.size() >= width) {
    std::memcpy(area, value.data(), width);
    return static_cast<std::uint8_t>(width);
  }
  CopyShort(area, value.data(), value.size());
  return static_cast<std::uint8_t>(value.size());
}

inline void BackgroundListFields::Queue(std::string_view identifier, std::string_view contractor,
                                        std::string_view area, std::string_view userTag,
                                        char* fields) {
  namespace g = activity_record;
  Batch& batch = BatchAt(filling_);
  Job& job = batch.jobs[batch.size++];
  job.fields = fields;
  // The usual record holds its whole identifier and user tag; contractor
  // and area may be cut short by its end.
  std::memcpy(job.identifier, identifier.data(), g::kIdentifier.width);
  std::memcpy(job.userTag, userTag.data(), g::kUserTag.width);
  job.contractorSize = CopyValue(contractor, job.contractor, g::kContractor.width);
  job.areaSize = CopyValue(area, job.area, g::kArea.width);
  queuedSinceDrain_ = true;
  if (batch.size == kBatchSize) Submit();
  if (done_.load(std::memory_order_acquire) > laid_) LayDone();
}

}  // namespace zeb
