// Mending an index that a crash or a failed write left behind, in place and under the write
// bracket, while other programs keep the file open.
//
// What each failure costs, and who mends it:
// - A program killed between its record and its keys (or before the header that stamps them)
//   leaves the stamp lagging behind the table's count. Every key change that takes more than
//   one node write carries the changing stamp while it runs, so a lagging stamp means a whole
//   tree that only lacks the keys of the records past it: the next program that takes the write
//   lock (at its open, or at its next write bracket) rolls the index forward, adding the keys
//   those records lack, and stamps it whole.
// - A change cut inside its node writes (killed, or a write that failed: the failure marks the
//   header with the changing stamp at once), a file cut short, or a stamp ahead of the table:
//   the next program with the write lock rebuilds the index in the same file, the changing stamp
//   on first, so that a mend that is itself cut leaves the mark for the next one.
// Either way the write bracket's close steps the generation, and every program logged in reads
// the mended index at its next bracket. The table header's count is written too, so that other
// readers count the records the index now holds. Nothing a program was told is done is lost,
// and no person, rebuild by hand or exclusive use is needed.

#include <cstring>
#include <vector>

#include "xbase/dbf/ovdbflow.h"
#include "xbase/index/ovndxBuild.h"
#include "xbase/index/ovndxInternal.h"
#include "xbase/workarea/dbf4Internal.h"

namespace xbase::ndx {

namespace {

// A longer lag is rebuilt: one pass over the table beats as many descents.
constexpr RecordNumber kLongestRollForward = 4096;

// The area's current record, its buffer and the caller's typed values, as they were before the
// mend read other records.
class KeptRecord {
 public:
  explicit KeptRecord(WorkAreaRecord& table)
      : table_(table), buffer_(table.RecordBuffer), recNo_(table.RecNo) {
    const std::span<std::uint8_t> typed = dbf4::TypedRecord(table);
    typed_.assign(typed.begin(), typed.end());
  }
  ~KeptRecord() {
    table_.RecordBuffer = buffer_;
    table_.RecNo = recNo_;
    const std::span<std::uint8_t> typed = dbf4::TypedRecord(table_);
    std::copy_n(typed_.begin(), std::min(typed.size(), typed_.size()), typed.begin());
  }
  KeptRecord(const KeptRecord&) = delete;
  KeptRecord& operator=(const KeptRecord&) = delete;

 private:
  WorkAreaRecord& table_;
  std::vector<std::uint8_t> buffer_;
  RecordNumber recNo_;
  std::vector<std::uint8_t> typed_;
};

// Whether the order holds an entry of the key for the record.
bool HoldsEntry(OrderDescriptor& order, const KeyBytes& key, RecordNumber record) {
  SeekKey(order, key);
  return IndexFound != 0 && StepToRecord(order, key, record);
}

// Adds the keys that the records past the stamp lack.
void RollForward(OrderDescriptor& order, std::uint8_t slot, WorkAreaRecord& table, RecordNumber stamp) {
  KeyBytes key;
  for (RecordNumber record = stamp + 1; record <= table.RecordCount; ++record) {
    GetDbfRecord(table, record);
    if (ErrorCode != 0) throw OperationFailed{};
    if (!order.KeyFunction) ScatterCurrent();
    MakeOrderKey(order, key);
    if (ErrorCode != 0) throw OperationFailed{};
    if (!order.Unique() && HoldsEntry(order, key, record)) continue;
    if (InsertKey(order, slot, key) == -1) throw OperationFailed{};
  }
}

// Every node written again from node 1 on, the file cut after the last.
void RebuildInPlace(OrderDescriptor& order) {
  const std::uint32_t root = BuildIndex(order);
  if (root == 0) throw OperationFailed{};
  order.Header.Root = root;
  order.Header.NextFree = root + 1;
  order.HeaderDirty = true;
  if (const std::uint16_t code = order.IndexFile.Truncate(std::uint64_t{root + 1} * NodeSize))
    Fail(code, "Error writing index file: " + order.FileName + " [MendIndex]");
  order.FileBytesKnown = std::uint64_t{root + 1} * NodeSize;
  ForgetNodes(order);
}

}  // namespace

bool CanRollForward(std::int64_t stamp, RecordNumber recordCount) {
  return stamp >= 0 && stamp != ChangingStamp && stamp < recordCount && recordCount - stamp <= kLongestRollForward;
}

void MarkChangeCut(OrderDescriptor& order) {
  order.NeedsRebuild = true;
  order.StampRead = ChangingStamp;
  // The failure being reported stays the one reported: the mark is written if it can be.
  NodeImage block = order.AnchorBlock;
  EncodeIndexHeader(order.Header, block.data());
  PutIndexStamp(block.data(), ChangingStamp);
  const platform::os::Transfer written = order.IndexFile.WriteAt(0, block.data(), NodeSize);
  order.MarkUnwritten = written.code != 0 || written.count != NodeSize;
}

void MendOrder(OrderDescriptor& order, std::uint8_t slot) {
  WorkAreaRecord& table = *WorkArea(order.AreaNumber);
  RefreshRecCount(table);
  const std::int64_t stamp = order.StampRead;
  const bool rollForward = CanRollForward(stamp, table.RecordCount);
  {
    const KeptRecord kept(table);
    Restore<std::uint8_t> active(ActiveOrder, slot);
    Restore<std::uint8_t> keyOrder(KeyOrder, slot);
    order.NeedsRebuild = true;
    // Until the last key is in, the header says the file lacks keys.
    WriteHeaderBlock(order);
    if (rollForward)
      RollForward(order, slot, table, static_cast<RecordNumber>(stamp));
    else
      RebuildInPlace(order);
  }
  order.NeedsRebuild = order.MarkUnwritten = false;
  try {
    WriteHeaderBlock(order);
  } catch (...) {
    order.NeedsRebuild = true;
    throw;
  }
  order.StampRead = table.RecordCount;
  order.Path.Owner = 0;
  // Readers of the table alone count the records the index holds now.
  if (!table.ExclusiveFlag) {
    WriteDbfCount(table);
    if (ErrorCode != 0) throw OperationFailed{};
  }
}

void MendOrders() {
  // Every write bracket comes here: the area's orders looked up once.
  const auto& orders = AreaIndexOf(CurrentWorkArea).OrderTable;
  for (std::uint8_t slot = 1; slot <= MaxOrders; ++slot) {
    OrderDescriptor* order = orders[slot - 1].get();
    if (order != nullptr && order->NeedsRebuild) MendOrder(*order, slot);
  }
}

void RebuildOrders() {
  for (std::uint8_t slot = 1; slot <= MaxOrders; ++slot) {
    if (OrderDescriptor* order = OrderInSlot(slot)) {
      order->StampRead = ChangingStamp;
      MendOrder(*order, slot);
    }
  }
}

}  // namespace xbase::ndx
