#pragma once
// A shared mapping of the first bytes of a file that survives the file being cut short by
// another program (a copy restored over it, a clean-up that empties it): an access past the
// file's end, which would raise SIGBUS, meets a page of zeros instead, and the mapping
// remembers that it was cut, so that its owner writes the file again and maps it anew.
// The SIGBUS handler that does this is installed at the first Map; a SIGBUS outside every
// mapping goes on to the handler that was there before it (or kills the program as before).

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::os {

class CutProofMapping {
 public:
  CutProofMapping() = default;
  ~CutProofMapping() { Unmap(); }
  CutProofMapping(const CutProofMapping&) = delete;
  CutProofMapping& operator=(const CutProofMapping&) = delete;

  // Maps the first `length` bytes (at most a page) of the file, read and write, shared; any
  // former mapping is given up first. 0 or an errno.
  int Map(int fd, std::size_t length);
  void Unmap();

  std::uint8_t* Data() const { return data_; }
  bool Mapped() const { return data_ != nullptr; }
  // An access met the file's end since Map: the bytes seen since are zeros of no file.
  bool Cut() const;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  int slot_ = -1;
};

}  // namespace platform::os
