// The orders of the work areas: the engine's state, opening an index file into a descriptor,
// seating it in an order slot and closing it again.

#include <cstring>
#include <utility>

#include "platform/os/CodePage850.h"
#include "xbase/core/ovutils.h"
#include "xbase/index/ovndxCache.h"
#include "xbase/index/ovndxInternal.h"

namespace xbase {

// Holds the index engine's global settings and a table of order slots for each work area, and
// turns an index file into an OrderDescriptor that is then placed in a numbered slot of the
// current work area. OpenOrderFile reads and checks the header, key type and key text. SeatOrder
// binds the descriptor to the area, builds its anchor block, renews the node cache for slot 1 and
// positions the cursor. ReleaseOrder writes a dirty header and closes the file. Slot 1 is the
// controlling order that CheckIndexOpen, CurrentOrder and the area's cache go by.
std::uint8_t ActiveOrder = 1;
std::uint8_t KeyOrder = 1;
std::uint8_t IndexFound = 0;
std::uint8_t NearMatch = 0;
std::uint8_t KeepPositionOnMiss = 0;
std::uint32_t IndexCacheSize = 4096;
bool NoIndexCache = false;
bool SharedNodeCache = true;
bool FlushAfterHeaderWrite = false;
RecordNumber DeleteTarget = 0;

namespace {

// One entry per work area, indexed by area number minus one, for areas 1 to WorkAreaCount.
std::array<AreaIndex, WorkAreaCount> AreaIndexTable;
// Answered for an area number out of range; emptied on each such call, so nothing written into it
// lasts to the next one.
AreaIndex NoArea;
std::uint64_t LastOrderId = 0;

}  // namespace

// Each descriptor takes the next id, so ids start at 1 and never repeat within a run.
OrderDescriptor::OrderDescriptor() : Id(++LastOrderId) {}

OrderDescriptor::~OrderDescriptor() {
  if (CompiledKey != nullptr && ExprHookTable.Free) ExprHookTable.Free(CompiledKey);
}

AreaIndex& AreaIndexOf(std::uint8_t area) {
  // Area 0, or any number above WorkAreaCount, gets the empty NoArea instead of a table entry.
  if (area < 1 || area > WorkAreaCount) {
    NoArea = AreaIndex{};
    return NoArea;
  }
  return AreaIndexTable[area - 1];
}

OrderDescriptor* OrderInSlot(std::uint8_t slot) {
  if (slot < 1 || slot > MaxOrders) return nullptr;
  // Slot 1 is OrderTable[0]; out-of-range slots answer null.
  return AreaIndexOf(CurrentWorkArea).OrderTable[slot - 1].get();
}

namespace ndx {

WorkAreaRecord* CurrentTable() { return WorkArea(CurrentWorkArea); }

WorkAreaRecord* CheckedTable(std::string_view routine) {
  // CheckAreaOpen answers true when the area is not open, which gives null here.
  return CheckAreaOpen(routine) ? nullptr : CurrentTable();
}

OrderDescriptor* CheckIndexOpen(std::string_view routine) {
  const WorkAreaRecord* table = CurrentTable();
  if (table == nullptr) {
    // Called only for its effect; the answer is null either way.
    CheckAreaOpen(routine);
    return nullptr;
  }
  // Only slot 1 is looked at: an area counts as indexed when its controlling order is present.
  OrderDescriptor* order = OrderInSlot(1);
  if (order == nullptr)
    SetError(221, "Index not open. (DBF=" + table->FileName + ") [" + std::string(routine) + "]");
  return order;
}

void DropAllOrders() {
  for (AreaIndex& area : AreaIndexTable) {
    for (auto& order : area.OrderTable) {
      // Compiled keys went with the expression engine's own start-up.
      if (order != nullptr) order->CompiledKey = nullptr;
      order.reset();
    }
    area.IndexBypass = false;
    area.Cache.reset();
    area.Semaphore.reset();
    area.ReadBrackets = area.LockBrackets = 0;
  }
}

}  // namespace ndx

using namespace ndx;

namespace {

std::string OpenTag(const std::string& name) {
  return "Unable to open index: " + name + " [OpenIndex/Set_Index_To]";
}

// The key type by the numeric flag, which every program writes; the type byte names the kind
// of number (some programs keep a key count in bytes 8 to 11 instead).
char KeyTypeOf(const IndexHeader& header) {
  if (header.NumericFlag == 0) return 'C';
  // A nonzero numeric flag with a type byte other than 'D' or 'F' is taken as 'N'.
  return header.KeyType == 'D' || header.KeyType == 'F' ? header.KeyType : 'N';
}

std::unique_ptr<OrderDescriptor> ReadOrderFile(const std::string& name) {
  auto order = std::make_unique<OrderDescriptor>();
  order->FileName = ResolvedFileName(name);
  const WorkAreaRecord* table = CurrentTable();
  // A table opened read-only opens its index read-only; with no current table the index is opened
  // read-write.
  const auto access = table != nullptr && IsReadOnlyOpen(*table) ? platform::os::FileAccess::kRead
                                                                  : platform::os::FileAccess::kReadWrite;
  if (const std::uint16_t code = order->IndexFile.Open(order->FileName, access, platform::os::ShareMode::kShared))
    Fail(code, OpenTag(name));
  std::uint64_t size = 0;
  if (const std::uint16_t code = order->IndexFile.Size(size)) Fail(code, OpenTag(name));
  NodeImage block{};
  const platform::os::Transfer read = order->IndexFile.ReadAt(0, block.data(), NodeSize);
  if (read.code != 0) Fail(read.code, OpenTag(name));
  IndexHeader header = DecodeIndexHeader(block.data());
  // The file must reach MinIndexFileSize, and the read must cover the whole key text plus one
  // terminating byte.
  if (size < MinIndexFileSize || read.count < KeyTextOffset + MaxKeyTextLength + 1 ||
      !IndexHeaderIsUsable(header))
    Fail(222, OpenTag(name));
  header.KeyType = KeyTypeOf(header);
  // Numeric, date and float keys must all have NumericKeyLength.
  if (header.KeyType != 'C' && header.KeyLength != NumericKeyLength) Fail(222, OpenTag(name));
  order->Header = header;
  order->StampRead = IndexStamp(block.data());
  order->CharacterKey = header.CharacterKeys();
  order->Comparator = order->CharacterKey ? CompareCharKey : CompareNumericKey;
  const auto* text = reinterpret_cast<const char*>(block.data() + KeyTextOffset);
  // The key text ends at its first NUL, or after MaxKeyTextLength bytes.
  order->KeyText.assign(text, strnlen(text, MaxKeyTextLength));
  if (table != nullptr && table->OemTranslate) order->KeyText = platform::os::OemToAnsi(order->KeyText);
  return order;
}

// Where a new order stands: the controlling order on the first visible record, every order
// with the current record's key; without records at BOF and EOF on the root.
void PositionNewOrder(OrderDescriptor& order, std::uint8_t slot, WorkAreaRecord& table) {
  if (table.RecordCount == 0) {
    order.AtBof = order.AtEof = true;
    order.SavedKey.fill(0);
    // An empty table leaves the saved key all zeros, or spaces over the key length for character
    // keys.
    if (order.CharacterKey) std::fill_n(order.SavedKey.begin(), order.KeyLength(), ' ');
    ResetPath(order);
    PushNode(order, order.Header.Root);
    return;
  }
  // Only the controlling order moves the table; a GoTop error becomes an OperationFailed
  // exception.
  if (slot == 1) {
    GoTop();
    if (ErrorCode != 0) throw OperationFailed{};
  }
  KeyOrder = slot;
  MakeOrderKey(order, order.SavedKey);
}

}  // namespace

void ndx::MakeAnchorBlock(OrderDescriptor& order, const WorkAreaRecord& table) {
  // Without a key function, KeyMakerMarker is written where the key text would go.
  const std::string_view keyText = order.KeyFunction ? std::string_view(order.KeyText) : KeyMakerMarker;
  // The table name is cut to MaxTableNameLength before any OEM translation.
  const std::string tableName = table.ShortName.substr(0, MaxTableNameLength);
  BuildAnchorBlock(order.Header, table.OemTranslate ? platform::os::AnsiToOem(keyText) : std::string(keyText),
                   table.RecordCount, table.OemTranslate ? platform::os::AnsiToOem(tableName) : tableName,
                   order.AnchorBlock);
}

namespace {

bool Seat(std::unique_ptr<OrderDescriptor> opened, std::uint8_t slot, bool noCache) {
  WorkAreaRecord* table = CheckedTable("OpenIndex/Set_Index_To");
  if (table == nullptr) return false;
  if (slot < 1 || slot > MaxOrders) Fail(220, "Index Order parameter out of range [OpenIndex/Set_Index_To]");
  AreaIndex& area = AreaIndexOf(CurrentWorkArea);
  auto& place = area.OrderTable[slot - 1];
  // An occupied slot is refused rather than replaced.
  if (place != nullptr) Fail(254, "Internal error: IND pointer already allocated [OpenIndex/Set_Index_To]");
  OrderDescriptor& order = *opened;
  order.OrderNumber = slot;
  order.AreaNumber = CurrentWorkArea;
  MakeAnchorBlock(order, *table);
  // The descriptor now belongs to the slot; the reference order still names the same object.
  place = std::move(opened);
  // A failure below leaves the slot free again.
  struct FreeSlotOnFailure {
    AreaIndex& area;
    std::unique_ptr<OrderDescriptor>& place;
    bool seated = false;
    ~FreeSlotOnFailure() {
      if (seated) return;
      // When slot 1 fails, the cache made for it goes too.
      if (&place == &area.OrderTable[0]) area.Cache.reset();
      place.reset();
    }
  } freeSlot{area, place};
  if (slot == 1) {
    area.Cache.reset();
    // A controlling order gets a fresh node cache of IndexCacheSize unless noCache is set.
    if (!noCache) SetNodeCacheSize(IndexCacheSize);
  }
  PositionNewOrder(order, slot, *table);
  freeSlot.seated = true;
  return true;
}

}  // namespace

std::unique_ptr<OrderDescriptor> OpenOrderFile(const std::string& name) {
  return Guarded(std::unique_ptr<OrderDescriptor>(), [&] { return ReadOrderFile(name); });
}

bool SeatOrder(std::unique_ptr<OrderDescriptor> order, std::uint8_t slot, bool noCache) {
  return Guarded(false, [&] { return Seat(std::move(order), slot, noCache); });
}

void ReleaseOrder(std::uint8_t slot) {
  if (slot < 1 || slot > MaxOrders) return;
  AreaIndex& area = AreaIndexOf(CurrentWorkArea);
  // Moving the descriptor out frees the slot before any step can fail; the descriptor is destroyed
  // on return.
  std::unique_ptr<OrderDescriptor> order = std::move(area.OrderTable[slot - 1]);
  if (order == nullptr) return;
  if (slot == 1) area.Cache.reset();
  // A failed header write does not stop the file from being closed.
  if (order->HeaderDirty) Guarded([&] { WriteHeaderBlock(*order); });
  if (const std::uint16_t code = order->IndexFile.Close())
    SetError(code, "Error closing index file:  " + order->FileName);
}

std::uint8_t CurrentOrder() {
  if (CheckAreaOpen("CurrentOrder")) return 0;
  const OrderDescriptor* order = OrderInSlot(1);
  // With IndexBypass set the area reports order 0 even though an order is open.
  if (order == nullptr || AreaIndexOf(CurrentWorkArea).IndexBypass) return 0;
  return order->OrderNumber;
}

}  // namespace xbase
