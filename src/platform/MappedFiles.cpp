#include "platform/MappedFiles.h"

#include "platform/RunTimeError.h"
#include "platform/WriteTestHooks.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace qb {

namespace {

// The mappings alive. The fault handler reads them, so they are plain fixed slots; the program maps files
// from its one thread, so a slot is never half written when a fault of that thread reads it.
struct Slot {
    const char* volatile start = nullptr;
    volatile std::size_t size = 0;
    volatile std::sig_atomic_t cut = 0;
};
constexpr int kSlots = 16;
Slot gSlots[kSlots];
std::uintptr_t gPageBytes = 4096;
struct sigaction gEarlierAction {};
void (*volatile gNoteSent)(int) = nullptr; // EndSentBusSignalsWith
MapCall gMap = nullptr;                    // the stand-in for mmap of a file, if any

// A fault of a read in a page of ours that the file no longer holds: a page of zeros is put in its place
// (the read, made again on return, finds them) and the cut is noted.
bool MapZerosAtFault(const siginfo_t* info) {
    if (info->si_code != BUS_ADRERR)
        return false; // sent (SI_USER, SI_QUEUE, SI_TKILL), or a fault that zeros would hide
    const char* at = static_cast<const char*>(info->si_addr);
    for (Slot& slot : gSlots) {
        const char* start = slot.start;
        if (!start || at < start || at >= start + slot.size)
            continue;
        const auto page = reinterpret_cast<std::uintptr_t>(at) & ~(gPageBytes - 1);
        if (::mmap(reinterpret_cast<void*>(page), gPageBytes, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            return false;
        slot.cut = 1;
        return true;
    }
    return false;
}

// A SIGBUS sent by another program is noted when the program asked for that (EndSentBusSignalsWith).
// Anything else but a fault in a page of ours is what it would have been without this handler: a SIGBUS sent
// by another program (kill, sigqueue) or a fault elsewhere goes to the earlier handler, or takes the default
// action at once (a sent one raised again, a fault ending the program when it is made again); the handler
// stays installed for the faults that come later. Besides an earlier handler it calls only mmap, sigaction
// and raise (system calls on Linux, though POSIX does not list mmap as async-signal-safe), and it leaves
// errno as it was.
extern "C" void OnBusFault(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (MapZerosAtFault(info)) {
        errno = savedErrno;
        return;
    }
    const bool sent = info->si_code <= 0; // from a process, not from a fault
    if (sent && gNoteSent) {
        gNoteSent(sig); // noted, as SIGTERM is: the run ends in ordinary code
    } else if ((gEarlierAction.sa_flags & SA_SIGINFO) != 0 && gEarlierAction.sa_sigaction) {
        gEarlierAction.sa_sigaction(sig, info, context);
    } else if (gEarlierAction.sa_handler != SIG_DFL && gEarlierAction.sa_handler != SIG_IGN) {
        gEarlierAction.sa_handler(sig);
    } else if (!sent || gEarlierAction.sa_handler == SIG_DFL) {
        // The default action: a fault, made again on return, takes it (the kernel takes an ignored fault's
        // too); a sent signal is raised again, unblocked here (SA_NODEFER), and ends the program now.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGBUS, &byDefault, nullptr);
        if (sent)
            ::raise(SIGBUS);
    }
    errno = savedErrno;
}

void CatchCutMappings() {
    static const bool installed = [] {
        gPageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusFault;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART; // a sent one noted, the call it broke goes on
        return ::sigaction(SIGBUS, &action, &gEarlierAction) == 0;
    }();
    static_cast<void>(installed);
}

} // namespace

void EndSentBusSignalsWith(void (*note)(int)) {
    struct sigaction was {};
    if (::sigaction(SIGBUS, nullptr, &was) == 0 && (was.sa_flags & SA_SIGINFO) == 0 &&
        was.sa_handler == SIG_IGN)
        return;
    CatchCutMappings();
    gNoteSent = note;
}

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
    void* map = (gMap ? gMap : ::mmap)(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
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

void SetMapCallForTests(MapCall call) {
    gMap = call;
}

} // namespace qb
