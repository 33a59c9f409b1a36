// The SIGBUS handler of CutProofMapping.h: the pages of the live mappings sit in a fixed table
// that the handler reads without locks; a fault in one of them puts an anonymous page of zeros
// in its place (mmap is safe in a signal handler on Linux) and marks it cut, and the faulting
// access is made again on that page.

#include "platform/os/CutProofMapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>

namespace platform::os {
namespace {

struct Slot {
  std::atomic<std::uintptr_t> page{0};
  std::atomic<bool> cut{false};
};

constexpr int kSlots = 256;
std::array<Slot, kSlots> slots;
struct sigaction previous {};
std::once_flag installed;

std::uintptr_t PageOf(const void* address) {
  static const std::uintptr_t size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return reinterpret_cast<std::uintptr_t>(address) & ~(size - 1);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const std::uintptr_t page = PageOf(info->si_addr);
  for (Slot& slot : slots) {
    if (page == 0 || slot.page.load(std::memory_order_acquire) != page) continue;
    void* zeros = mmap(reinterpret_cast<void*>(page), static_cast<std::size_t>(sysconf(_SC_PAGESIZE)),
                       PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    slot.cut.store(true, std::memory_order_release);
    return;
  }
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // The access is made again on return, and then ends the program as it would have.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
  }
}

void Install() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previous);
}

}  // namespace

int CutProofMapping::Map(int fd, std::size_t length) {
  Unmap();
  std::call_once(installed, Install);
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return errno;
  for (int i = 0; i < kSlots; ++i) {
    std::uintptr_t empty = 0;
    if (!slots[i].page.compare_exchange_strong(empty, PageOf(mapped), std::memory_order_acq_rel)) continue;
    slots[i].cut.store(false, std::memory_order_release);  // nothing has touched the page yet
    data_ = static_cast<std::uint8_t*>(mapped);
    length_ = length;
    slot_ = i;
    return 0;
  }
  munmap(mapped, length);
  return EMFILE;
}

void CutProofMapping::Unmap() {
  if (data_ == nullptr) return;
  slots[slot_].page.store(0, std::memory_order_release);
  munmap(data_, length_);
  data_ = nullptr;
  slot_ = -1;
}

bool CutProofMapping::Cut() const {
  return slot_ >= 0 && slots[slot_].cut.load(std::memory_order_acquire);
}

}  // namespace platform::os
