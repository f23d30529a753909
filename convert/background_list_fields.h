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
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "convert/layouts.h"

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
  // those handed over. Fields are laid at most this many batches after their
  // lines, while the lines are still in the caller's cache.
  static constexpr std::size_t kBatches = 8;

  Batch& BatchAt(std::size_t number) { return batches_[number % kBatches]; }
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
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t submitted_ = 0;  // batches handed over
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace zeb
