// A mapping whose file is cut under it: the access past the file's end meets zeros and is told,
// a mapping of the same file made again sees the file as written since, and a SIGBUS of any
// other mapping still ends the program.

#include "platform/os/CutProofMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/platform/os/FileFolderTest.h"

namespace platform::os {
namespace {

class CutProofMappingTest : public FileFolderTest {
 protected:
  int OpenMade(const std::string& content) {
    const int fd = open(Make("counters", content).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
  }
};

TEST_F(CutProofMappingTest, AnAccessPastTheEndOfACutFileMeetsZerosAndIsTold) {
  const int fd = OpenMade("ABCDEFGH");
  CutProofMapping mapping;
  ASSERT_EQ(mapping.Map(fd, 8), 0);
  EXPECT_EQ(std::memcmp(mapping.Data(), "ABCDEFGH", 8), 0);
  EXPECT_FALSE(mapping.Cut());
  ASSERT_EQ(ftruncate(fd, 0), 0);
  volatile std::uint8_t* data = mapping.Data();
  EXPECT_EQ(data[1], 0);
  data[1] = 'x';  // a write goes to the page of zeros, not to the file
  EXPECT_TRUE(mapping.Cut());
  ASSERT_EQ(pwrite(fd, "abcdefgh", 8, 0), 8);
  ASSERT_EQ(mapping.Map(fd, 8), 0);
  EXPECT_FALSE(mapping.Cut());
  EXPECT_EQ(std::memcmp(mapping.Data(), "abcdefgh", 8), 0);
  mapping.Unmap();
  close(fd);
}

TEST_F(CutProofMappingTest, ASigbusOfAnotherMappingStillEndsTheProgram) {
  const int fd = OpenMade("ABCDEFGH");
  CutProofMapping guarded;
  ASSERT_EQ(guarded.Map(fd, 8), 0);
  void* plain = mmap(nullptr, 8, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(plain, MAP_FAILED);
  ASSERT_EQ(ftruncate(fd, 0), 0);
  EXPECT_DEATH(static_cast<void>(*static_cast<volatile const char*>(plain)), "");
  munmap(plain, 8);
  close(fd);
}

}  // namespace
}  // namespace platform::os
