/*
 * Tests searching an NDX order at three levels: walks over a tree grown from shuffled inserts, the
 * in-node search on a hand-built node image, and Find/FindKey on the animals fixture. Each fixture
 * test builds its table and index through IndexTest or AnimalsTest, appends records, then compares
 * Walk output or cursor state (RecNo, IndexFound, dEOF, BOF/EOF flags) with expected values. The
 * NodeCache tests drive the cache directly and compare Nodes() with the slot order expected after
 * each Store, Find, Refresh or Reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/xbase/index/IndexTest.h"
#include "xbase/index/ovndxInternal.h"

namespace xbase {
namespace {

using SearchTest = IndexTest;

// NAME C(12): "N0001" .. in the order given.
void AppendNames(const std::vector<int>& numbers) {
  // Each number becomes one appended record, in vector order, so record numbers follow the vector.
  // The name is zero-padded to four digits so that string order matches numeric order: 7 becomes
  // "N0007" and 123 becomes "N0123".
  for (int n : numbers) {
    std::string name = std::to_string(n);
    IndexTest::AppendWith({{"NAME", "N" + std::string(4 - name.size(), '0') + name}});
  }
}

// Two hundred keys inserted in shuffled order make the tree split nodes; walking it forward and
// backward must still give strict key order.
TEST_F(SearchTest, WalksFollowTheKeysThroughSplitsBothWays) {
  CreateTable("t.dbf", {{"NAME", 'C', 12}});
  ASSERT_NE(IndexOn("t.ndx", "NAME", 'C', 12), nullptr);
  std::vector<int> numbers(200);
  for (int i = 0; i < 200; ++i) numbers[i] = i + 1;
  // The fixed seed gives the same insertion order, and so the same splits, on every run.
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  AppendNames(numbers);

  // ReadNdxTree reads the index file apart from the cursor, so the count of 200 checks what
  // reached the file, not what the walk reports.
  const auto tree = testing::ReadNdxTree(At("t.ndx"));
  EXPECT_EQ(tree.fault, "");
  ASSERT_EQ(tree.entries.size(), 200u);
  std::vector<std::string> sorted;
  // Rebuilds the expected keys in ascending order with the same padding AppendNames uses.
  for (int i = 1; i <= 200; ++i) {
    std::string name = std::to_string(i);
    sorted.push_back("N" + std::string(4 - name.size(), '0') + name);
  }
  EXPECT_EQ(Walk("NAME"), sorted);
  std::reverse(sorted.begin(), sorted.end());
  // Walk with false steps backward from the end, so it must match the reversed list.
  EXPECT_EQ(Walk("NAME", false), sorted);
}

// Two passes: with the bare keys, and with an 8-byte common head, so that the search must compare
// past the first eight bytes to order the keys.
TEST(SearchNodeTest, FindsTheFirstEntryNotLessThanTheKey) {
  // Short keys, and keys whose first eight bytes agree, so that the rest decides.
  for (const std::string prefix : {"", "SAMEHEAD"}) {
    OrderDescriptor order;
    // The key length is the prefix length plus 4, so 4 bytes on the first pass and 12 on the
    // second. EntrySize comes from this header and spaces the entries below.
    order.Header = MakeIndexHeader('C', static_cast<std::uint16_t>(prefix.size() + 4), false);
    NodeImage node{};
    const std::vector<std::string> keys = {"BBBB", "DDDD", "DDDD", "FFFF", "HHHH"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string key = prefix + keys[i];
      // Entries go in ascending key order into slot i, EntrySize bytes apart. The count is written
      // only afterwards, and SearchNode looks only at slots below that count.
      PutEntry(EntryAt(node.data(), static_cast<int>(i), order.Header.EntrySize), 0,
               static_cast<std::uint32_t>(i + 1), reinterpret_cast<const std::uint8_t*>(key.data()),
               order.KeyLength(), order.Header.EntrySize);
    }
    SetNodeCount(node.data(), static_cast<int>(keys.size()));
    // Prepends the pass's prefix so the sought key has the full key length the header declares.
    const auto search = [&](const char* key) {
      const std::string whole = prefix + key;
      return ndx::SearchNode(order, node.data(), reinterpret_cast<const std::uint8_t*>(whole.data()));
    };
    EXPECT_EQ(search("AAAA"), 0) << prefix << ": before the first";
    EXPECT_EQ(search("BBBB"), 0) << prefix << ": the first";
    EXPECT_EQ(search("CCCC"), 1) << prefix;
    // SearchNode acts as a lower bound. "CCCC" falls between BBBB and DDDD and gives 1. "DDDD"
    // matches slots 1 and 2 and gives the first of them. "EEEE" gives 3, the FFFF slot. "ZZZZ"
    // gives 5, one past the last slot.
    EXPECT_EQ(search("DDDD"), 1) << prefix << ": the first of equal keys";
    EXPECT_EQ(search("EEEE"), 3) << prefix;
    EXPECT_EQ(search("HHHH"), 4) << prefix << ": the last";
    EXPECT_EQ(search("ZZZZ"), 5) << prefix << ": after the last";
    // Lowering the count hides trailing entries that are still in the image. With a count of 2,
    // "ZZZZ" gives 2, so the bound comes from the count, not from the bytes present.
    for (int count = 1; count <= 4; ++count) {
      SetNodeCount(node.data(), count);
      EXPECT_EQ(search("ZZZZ"), count) << prefix << ": after the last of " << count;
      EXPECT_EQ(search("BBBB"), 0) << prefix << ": the first of " << count;
    }
    // With a count of zero, any key gives 0.
    SetNodeCount(node.data(), 0);
    EXPECT_EQ(search("BBBB"), 0) << prefix << ": an empty node";
  }
}

using FindTest = AnimalsTest;

// Each case starts from record 3 and checks IndexFound, EOF and the record reached. Prefix mode
// uses a plain Find. Exact wraps Find in a soft-seek bracket. Near uses FindKey.
TEST_F(FindTest, SeeksByPrefixWholeKeyAndNextGreaterKey) {
  enum Mode { Prefix, Exact, Near };
  struct Case {
    const char* text;
    Mode mode;
    bool found;
    // A value of 0 means the seek is expected to end at EOF, with RecNo reading 6.
    std::uint32_t record;  // 0: EOF
  };
  // In Exact mode, "CA" fails even though CAT begins with it, while "DOG" padded with blanks still
  // matches. In Near mode, missing keys land on the next greater key: "COW" and "CAU" land on
  // record 5, "A" on record 4, and "ZEBRA" goes past the end.
  const std::vector<Case> cases = {
      {"CAT", Prefix, true, 4},   {"CA", Prefix, true, 4},      {"CATS", Prefix, true, 2},
      {"DOG", Prefix, true, 5},   {"COW", Prefix, false, 0},    {"ZEBRA", Prefix, false, 0},
      {"A", Prefix, false, 0},    {"CAT", Exact, true, 4},      {"CA", Exact, false, 0},
      {"CATS", Exact, true, 2},   {"DOG     ", Exact, true, 5}, {"COW", Near, false, 5},
      {"CAU", Near, false, 5},    {"A", Near, false, 4},        {"ZEBRA", Near, false, 0},
      {"EMU", Near, true, 3},     {"CA", Near, true, 4},
  };
  for (const Case& c : cases) {
    // Going back to record 3 each time keeps each case independent of where the previous one left
    // the cursor.
    Go(3);
    if (c.mode == Near) {
      FindKey(c.text);
    } else {
      if (c.mode == Exact) BeginSoftSeek();
      Find(c.text);
      EndSoftSeek();
    }
    SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(IndexFound, c.found ? 1 : 0);
    EXPECT_EQ(dEOF(), c.record == 0);
    EXPECT_EQ(RecNo(), c.record == 0 ? 6u : c.record);
    if (c.record != 0) {
      // The order continues from the record found.
      const std::string here = Text("NAME");
      // Stepping back must give a name no greater than the one found. This proves the cursor sits
      // at the found entry in index order, not just on the record. When the found record is first
      // in order, BOF is reached and the check is skipped.
      Skip(-1);
      if (!dBOF()) {
        EXPECT_LE(Text("NAME"), here);
      }
    }
  }
}

// An empty text leaves the record at 3 under both Find and FindKey. With IndexBypass set the area
// is in natural order, so Find fails with code 254, keeps record 3 and leaves IndexFound at 0.
TEST_F(FindTest, AnEmptyTextAndNaturalOrderLeaveTheRecordAlone) {
  Go(3);
  Find("");
  EXPECT_EQ(RecNo(), 3u);
  FindKey("");
  EXPECT_EQ(RecNo(), 3u);
  QuietErrors();
  AreaIndexOf(CurrentWorkArea).IndexBypass = true;
  Find("CAT");
  EXPECT_EQ(ErrorCode, 254);
  EXPECT_EQ(GetErrorMessage(), "Cannot use Find() with index order 0 (natural order) [Find]");
  EXPECT_EQ(RecNo(), 3u);
  EXPECT_EQ(IndexFound, 0);
}

// Deleting record 4 (CAT) and ignoring deleted records hides it. The prefix Find then passes on to
// CATS, record 2. The soft-seek Find has no other whole CAT to match, so it ends at EOF.
TEST_F(FindTest, HiddenRecordsArePassedOver) {
  Go(4);
  DeleteRec();
  SetIgnoreDel(true);
  Find("CAT");
  EXPECT_EQ(IndexFound, 1) << "CATS begins with CAT";
  EXPECT_EQ(RecNo(), 2u);
  BeginSoftSeek();
  Find("CAT");
  EndSoftSeek();
  EXPECT_EQ(IndexFound, 0);
  EXPECT_TRUE(dEOF());
  Go(3);
  DeleteRec();
  FindKey("E");
  EXPECT_EQ(IndexFound, 0);
  EXPECT_TRUE(dEOF()) << "nothing visible after the key";
}

// Area 2 holds no table, giving code 215. Area 1 keeps its table but loses the order in slot 1,
// giving 221 with a message that names the table's path.
TEST_F(FindTest, WithoutATableOrAnOrderFindReports) {
  QuietErrors();
  Select(2);
  Find("CAT");
  EXPECT_EQ(ErrorCode, 215);
  Select(1);
  CloseOrder(1);
  EXPECT_EQ(OrderInSlot(1), nullptr);
  Find("CAT");
  EXPECT_EQ(ErrorCode, 221);
  EXPECT_EQ(GetErrorMessage(), "Index not open. (DBF=" + At("t.dbf") + ") [Find]");
}

// Keys are compared as values: "12.50" matches 12.5, and " -3 " with blanks matches -3.
// FindKey("5") has no equal amount and stops on the next greater one, 12.5 in record 1, since -3 <
// 0 < 5 < 12.5.
TEST_F(FindTest, NumbersAndDatesAreSoughtAsValues) {
  CloseTable();
  CreateTable("v.dbf", {{"AMT", 'N', 8, 2}, {"DAY", 'D', 8}});
  ASSERT_NE(IndexOn("amt.ndx", "AMT", 'N', 8), nullptr);
  ASSERT_NE(IndexOn("day.ndx", "DAY", 'D', 8, 2), nullptr);
  AppendWith({{"AMT", "12.5"}, {"DAY", "03/15/24"}});
  AppendWith({{"AMT", "-3"}, {"DAY", "01/02/99"}});
  AppendWith({{"AMT", "0"}, {"DAY", "12/31/99"}});
  Find("12.50");
  EXPECT_EQ(IndexFound, 1);
  EXPECT_EQ(RecNo(), 1u);
  Find(" -3 ");
  EXPECT_EQ(RecNo(), 2u);
  FindKey("5");
  EXPECT_EQ(IndexFound, 0);
  EXPECT_EQ(RecNo(), 1u) << "the next greater amount";
  // Swapping entries 0 and 1 of the order table makes the date index the one the next Find uses,
  // without reopening anything.
  std::swap(AreaIndexOf(CurrentWorkArea).OrderTable[0], AreaIndexOf(CurrentWorkArea).OrderTable[1]);
  Find(" 12/31/99");
  EXPECT_EQ(IndexFound, 1);
  EXPECT_EQ(RecNo(), 3u);
}

// At the bottom of the order (record 3), the first FindNextRec returns the same record and sets
// AtEof. A second also returns 3 but sets OnEmptyCursor. FindPriorRec then gives the last record
// again and clears AtEof. From the top (record 4), FindPriorRec returns 4 and sets AtBof.
TEST_F(FindTest, TheLastNextStaysOnTheLastRecordThenMovesOffIt) {
  GoBottom();
  ASSERT_EQ(RecNo(), 3u);
  OrderDescriptor& order = *OrderInSlot(1);
  EXPECT_EQ(FindNextRec(), 3u) << "the last record again";
  EXPECT_TRUE(order.AtEof);
  EXPECT_FALSE(order.OnEmptyCursor);
  EXPECT_EQ(FindNextRec(), 3u);
  EXPECT_TRUE(order.OnEmptyCursor);
  EXPECT_EQ(FindPriorRec(), 3u) << "from the end, the last record";
  EXPECT_FALSE(order.AtEof);
  GoTop();
  EXPECT_EQ(FindPriorRec(), 4u) << "the first record again";
  EXPECT_TRUE(order.AtBof);
  EXPECT_EQ(FindPriorRec(), 4u);
}

// Find("DOG") lands on record 5, and one Skip reaches record 1, the other DOG. With the stored
// path's Owner cleared, the next skip must locate record 1 again among the equal DOG keys. It must
// continue to EMU rather than restart at record 5, and going back from record 1 must reach record
// 5.
TEST_F(FindTest, AStalePathIsSoughtAgainAmongEqualKeys) {
  Find("DOG");
  Skip(1);
  ASSERT_EQ(RecNo(), 1u) << "the older DOG";
  OrderInSlot(1)->Path.Owner = 0;
  Skip(1);
  EXPECT_EQ(Text("NAME"), "EMU");
  Go(1);
  OrderInSlot(1)->Path.Owner = 0;
  Skip(-1);
  EXPECT_EQ(RecNo(), 5u);
}

// Each MakeControlling(2) swaps which order controls, and the Skip continues from the current
// record in the new order. From A: by age the next is C, by name D, by age G, by name H, which
// gives "ACDGH".
TEST_F(SearchTest, TwoOrdersSteppedInTurnEachContinueInTheirOwnOrder) {
  CreateTable("t.dbf", {{"NAME", 'C', 8}, {"AGE", 'N', 3}});
  ASSERT_NE(IndexOn("name.ndx", "NAME", 'C', 8), nullptr);
  ASSERT_NE(IndexOn("age.ndx", "AGE", 'N', 8, 2), nullptr);
  // By name A B C D E F G H, by age A C B E D G F H.
  const std::vector<std::pair<const char*, const char*>> people = {
      {"A", "10"}, {"B", "30"}, {"C", "20"}, {"D", "50"}, {"E", "40"}, {"F", "70"}, {"G", "60"}, {"H", "80"}};
  for (const auto& [name, age] : people) AppendWith({{"NAME", name}, {"AGE", age}});
  GoTop();
  std::string seen = Text("NAME");
  for (int step = 0; step < 4; ++step) {
    MakeControlling(2);
    Skip(1);
    seen += Text("NAME");
  }
  EXPECT_EQ(seen, "ACDGH");
  MakeControlling(2);
  // After the fifth swap slot 1 holds the age order, so stepping back from H by age gives F.
  EXPECT_EQ(OrderInSlot(1)->KeyText, "AGE");
  Skip(-1);
  EXPECT_EQ(Text("NAME"), "F");
}

// Requested sizes become whole 512-byte slots. 5000 drops to 4608, nine slots; 1000 rises to 2048,
// four slots; 4096 is already whole and stays.
TEST(NodeCacheTest, SizesRoundToWholeNodes) {
  EXPECT_EQ(RoundedNodeCacheSize(1000), 2048u);
  EXPECT_EQ(NodeCache(RoundedNodeCacheSize(1000)).SlotCount(), 4u);
  EXPECT_EQ(RoundedNodeCacheSize(5000), 4608u);
  EXPECT_EQ(NodeCache(RoundedNodeCacheSize(5000)).SlotCount(), 9u);
  EXPECT_EQ(RoundedNodeCacheSize(4096), 4096u);
}

// The four slots fill in order 10, 20, 30, 40, and image[0] tags each image with its node.
TEST(NodeCacheTest, AHitMovesOneSlotForwardAndAMissTakesTheLastSlot) {
  NodeCache cache(2048);
  std::uint8_t image[512] = {};
  for (std::uint32_t node : {10u, 20u, 30u, 40u}) {
    image[0] = static_cast<std::uint8_t>(node);
    cache.Store(node, image);
  }
  EXPECT_EQ(cache.Nodes(), (std::vector<std::uint32_t>{10, 20, 30, 40}));
  ASSERT_NE(cache.Find(40), nullptr);
  // Each hit swaps the node with the slot before it. The first Find(40) gives 10, 20, 40, 30 and
  // this second one gives 10, 40, 20, 30.
  EXPECT_EQ(cache.Find(40)[0], 40);
  EXPECT_EQ(cache.Nodes(), (std::vector<std::uint32_t>{10, 40, 20, 30}));
  // With every slot full, a miss takes the last slot and evicts 30.
  cache.Store(50, image);
  EXPECT_EQ(cache.Nodes(), (std::vector<std::uint32_t>{10, 40, 20, 50}));
  EXPECT_EQ(cache.Find(30), nullptr);
  image[0] = 7;
  // Refresh replaces node 50's image in its slot, and the next Find returns the new byte.
  cache.Refresh(50, image);
  EXPECT_EQ(cache.Find(50)[0], 7);
  cache.Reset();
  EXPECT_TRUE(cache.Nodes().empty());
  EXPECT_EQ(cache.Find(10), nullptr);
}

// The cache against its rules kept literally: slots of (node, image), a hit swapping with the
// slot before it, a miss filling the first unused slot or else the last one. Every buffer must
// stay with its node through the moves, the reuses and the refreshes.
TEST(NodeCacheTest, EveryNodeKeepsItsImageThroughMovesAndReuse) {
  // One model slot: the node and the low byte of the step that last stored or refreshed its image.
  struct Slot {
    std::uint32_t node;
    std::uint8_t version;
  };
  std::vector<Slot> model;
  // Nine slots for 24 possible nodes make misses and evictions of the last slot frequent.
  constexpr std::size_t kSlots = 9;
  NodeCache cache(RoundedNodeCacheSize(kSlots * 512));
  std::mt19937 random(2024);
  std::uint8_t image[512] = {};
  for (int step = 0; step < 20000; ++step) {
    // image[0] names the node and image[511] carries the step's low byte. A cached buffer holding
    // another node's or an older image fails the checks below, unless steps 256 apart happen to
    // collide.
    const std::uint32_t node = 1 + random() % 24;
    image[0] = static_cast<std::uint8_t>(node);
    image[511] = static_cast<std::uint8_t>(step);
    const auto found = std::find_if(model.begin(), model.end(), [&](const Slot& slot) { return slot.node == node; });
    // About one step in four refreshes. The model changes a version only for a node already
    // cached, so a Refresh of an uncached node must not add a slot, and the Nodes comparison below
    // checks this.
    if (random() % 4 == 0) {
      cache.Refresh(node, image);
      if (found != model.end()) found->version = image[511];
    } else if (found != model.end()) {
      const std::uint8_t* cached = cache.Find(node);
      ASSERT_NE(cached, nullptr) << "step " << step;
      EXPECT_EQ(cached[0], node);
      EXPECT_EQ(cached[511], found->version) << "step " << step;
      // A hit on the first slot leaves the order unchanged.
      if (found != model.begin()) std::iter_swap(found, found - 1);
    } else {
      ASSERT_EQ(cache.Find(node), nullptr) << "step " << step;
      cache.Store(node, image);
      // A miss fills the first unused slot, or else replaces the last one.
      if (model.size() < kSlots)
        model.push_back({node, image[511]});
      else
        model.back() = {node, image[511]};
    }
    std::vector<std::uint32_t> nodes;
    for (const Slot& slot : model) nodes.push_back(slot.node);
    ASSERT_EQ(cache.Nodes(), nodes) << "step " << step;
    // Every 5000 steps the cache and the model are emptied together, which tests refilling after a
    // Reset.
    if (step % 5000 == 4999) {
      cache.Reset();
      model.clear();
    }
  }
}

// The default cache is 4096 bytes. Since 7919 shares no factor with 300, i * 7919 % 300 visits
// each of 0..299 once in scrambled order, giving 300 distinct keys N0000..N0299. Each resize must
// give the same forward and backward walks.
TEST_F(SearchTest, TheControllingOrdersCacheServesTheSameWalk) {
  CreateTable("t.dbf", {{"NAME", 'C', 12}});
  const std::string path = CreateIndex("t.ndx", 'C', 12, "NAME");
  ASSERT_NE(OpenOrder(path, 1, false), nullptr);
  EXPECT_EQ(NodeCacheSize(), 4096u);
  std::vector<int> numbers(300);
  for (int i = 0; i < 300; ++i) numbers[i] = (i * 7919) % 300;
  AppendNames(numbers);
  const auto cached = Walk("NAME");
  const auto backwards = Walk("NAME", false);
  for (std::uint32_t size : {1000u, 5000u, 0u}) {
    SetNodeCacheSize(size);
    // A size of 0 is reported as 0, not rounded up.
    EXPECT_EQ(NodeCacheSize(), size == 0 ? 0u : RoundedNodeCacheSize(size));
    EXPECT_EQ(Walk("NAME"), cached);
    EXPECT_EQ(Walk("NAME", false), backwards);
  }
  CloseOrder(1);
  // With NoIndexCache set before reopening, the order opens with no cache at all, and the walk
  // must not change.
  NoIndexCache = true;
  ASSERT_NE(OpenOrder(path, 1, false), nullptr);
  EXPECT_EQ(NodeCacheSize(), 0u);
  EXPECT_EQ(Walk("NAME"), cached);
}

}  // namespace
}  // namespace xbase
