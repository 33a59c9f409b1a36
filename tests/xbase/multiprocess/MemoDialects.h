#pragma once
// The memo dialects the sharing and fault tests run in: the table's version byte, the memo
// file's block size and name, and whether python3-dbf reads its memos.

#include <cstdint>

namespace xbase {

struct MemoDialect {
  const char* version;
  std::uint16_t blockSize;
  const char* memo;
  bool python;
};

inline constexpr MemoDialect kMemoDialects[] = {{"0x83", 512, "memo.dbt", true},
                                                {"0x8B", 512, "memo.dbt", false},
                                                {"0xF5", 64, "memo.fpt", true}};

}  // namespace xbase
