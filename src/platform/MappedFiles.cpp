#include "platform/MappedFiles.h"

#include "platform/RunTimeError.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace qb {

namespace {

// The mappings alive; the fault handler reads them, so they are plain fixed slots.
struct Slot {
    const char* volatile start = nullptr;
    volatile std::size_t size = 0;
    volatile std::sig_atomic_t cut = 0;
};
constexpr int kSlots = 16;
Slot gSlots[kSlots];
std::uintptr_t gPageBytes = 4096;
struct sigaction gEarlierAction {};

extern "C" void OnBusFault(int sig, siginfo_t* info, void* context) {
    const char* at = static_cast<const char*>(info->si_addr);
    for (Slot& slot : gSlots) {
        const char* start = slot.start;
        if (!start || at < start || at >= start + slot.size)
            continue;
        const auto page = reinterpret_cast<std::uintptr_t>(at) & ~(gPageBytes - 1);
        if (::mmap(reinterpret_cast<void*>(page), gPageBytes, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.cut = 1;
            return; // the read is made again, and finds zeros
        }
    }
    // Not a page of ours: the fault, made again, ends the program as it would have without this handler.
    static_cast<void>(sig);
    static_cast<void>(context);
    ::sigaction(SIGBUS, &gEarlierAction, nullptr);
}

void CatchCutMappings() {
    static const bool installed = [] {
        gPageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusFault;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        return ::sigaction(SIGBUS, &action, &gEarlierAction) == 0;
    }();
    static_cast<void>(installed);
}

} // namespace

ReadOnlyMapping::ReadOnlyMapping(int fd, std::size_t size) {
    if (size == 0)
        return;
    CatchCutMappings();
    int free = 0;
    while (free < kSlots && gSlots[free].start)
        ++free;
    if (free == kSlots)
        RaiseFromErrno(ENFILE, kErrPathFileAccess);
    // Every page is read anyway: populating the mapping at once spares a fault per page.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED)
        RaiseFromErrno(errno, kErrPathFileAccess);
    data_ = static_cast<const char*>(map);
    size_ = size;
    slot_ = free;
    gSlots[free].cut = 0;
    gSlots[free].size = size;
    gSlots[free].start = data_;
}

ReadOnlyMapping::~ReadOnlyMapping() {
    if (!data_)
        return;
    gSlots[slot_].start = nullptr;
    ::munmap(const_cast<char*>(data_), size_);
}

bool ReadOnlyMapping::WasCut() const {
    return data_ && gSlots[slot_].cut != 0;
}

void ReadOnlyMapping::RaiseIfCut() const {
    if (WasCut())
        RaiseError(kErrInputPastEnd);
}

} // namespace qb
