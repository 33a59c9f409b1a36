#pragma once
// A folder made read-only for the rest of the test, as a disc or a read-only share is. Root is
// not stopped by permissions: for root the folder is bound read-only over itself, in a mount
// namespace of the test program's own (the programs it starts share it), and the mount goes
// with the object; for others the folder and its files lose their write permissions until then.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace xbase {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& path) : path_(path) {
    namespace fs = std::filesystem;
    if (geteuid() != 0) {
      constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
      for (const fs::directory_entry& file : fs::directory_iterator(path_))
        fs::permissions(file.path(), kWrite, fs::perm_options::remove);
      fs::permissions(path_, kWrite, fs::perm_options::remove);
      made_ = true;
      return;
    }
    made_ = MountReadOnly();
  }
  ~ReadOnlyFolder() {
    namespace fs = std::filesystem;
    if (mounted_) {
      umount2(path_.c_str(), MNT_DETACH);
    } else if (made_) {
      std::error_code ignored;
      fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
      for (const fs::directory_entry& file : fs::directory_iterator(path_, ignored))
        fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Whether the folder is read-only; else why not (root without the right to mount).
  bool Made() const { return made_; }
  const std::string& Why() const { return why_; }

 private:
  bool MountReadOnly() {
    if (unshare(CLONE_NEWNS) != 0) return Refused("unshare(CLONE_NEWNS)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Refused("making mounts private");
    if (mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) return Refused("bind mount");
    mounted_ = true;
    if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return Refused("read-only remount");
    return true;
  }

  bool Refused(const char* step) {
    why_ = std::string("running as root, and a read-only mount could not be made (") + step + ": " +
           std::strerror(errno) + ")";
    return false;
  }

  std::string path_;
  std::string why_;
  bool made_ = false;
  bool mounted_ = false;
};

}  // namespace xbase
