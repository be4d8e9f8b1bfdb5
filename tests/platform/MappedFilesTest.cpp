// A mapped file that another program cuts short reads as zeros past the cut and the run learns of it; any
// other SIGBUS (one sent by another program, a fault outside the mappings) acts as it would without the
// guard, and the guard stays for the faults that come later; with the end signals installed, a SIGBUS sent
// by another program is noted as SIGTERM is.
#include "TestSupport.h"

#include "platform/EndSignals.h"
#include "platform/MappedFiles.h"
#include "platform/RunTimeError.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using qbtest::TempCwd;
using qbtest::WriteFile;

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer SIGBUS is left to the program, as it is without it: the rows set its earlier action
// themselves and look for the guard's own.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "handle_sigbus=0";
}
#endif

namespace {

volatile std::sig_atomic_t gEarlierHandlerCalls = 0;
extern "C" void CountSignal(int) {
    gEarlierHandlerCalls = gEarlierHandlerCalls + 1;
}

enum class Earlier { kDefault, kIgnored, kHandler, kEndSignals }; // kEndSignals: EndRunsOnSignals at start
enum class Then { kNothing, kFaultInMapping, kFaultOutside };

// Exit statuses of the child, for what it found.
constexpr int kGuardAlreadyThere = 10;
constexpr int kNotZeros = 11;
constexpr int kNotCut = 12;
constexpr int kHandlerNotCalled = 13;
constexpr int kNotNoted = 14;

// The wait status of body run in a child process that has not installed the end signals' handlers.
int StatusOfChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// In a child process of its own (the guard is installed once a process): the earlier action of SIGBUS set,
// a file mapped, another program's SIGBUS when sent, then what comes after; its wait status.
int RunInChild(Earlier earlier, bool sent, Then then) {
    return StatusOfChild([&] {
        struct sigaction now {};
        ::sigaction(SIGBUS, nullptr, &now);
        if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL)
            ::_exit(kGuardAlreadyThere); // this test program mapped a file itself: the rows would say nothing
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (earlier == Earlier::kEndSignals) {
            qb::EndRunsOnSignals();
        } else {
            struct sigaction action {};
            action.sa_handler = earlier == Earlier::kIgnored   ? SIG_IGN
                                : earlier == Earlier::kHandler ? CountSignal
                                                               : SIG_DFL;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGBUS, &action, nullptr);
        }

        const long page = ::sysconf(_SC_PAGESIZE);
        WriteFile("m.PRO", std::string(static_cast<std::size_t>(3 * page), 'x'));
        const int fd = ::open("m.PRO", O_RDWR | O_CLOEXEC);
        const qb::ReadOnlyMapping mapping(fd, static_cast<std::size_t>(3 * page));
        if (sent)
            ::kill(::getpid(), SIGBUS); // delivered before kill returns
        if (earlier == Earlier::kHandler && sent && gEarlierHandlerCalls != 1)
            ::_exit(kHandlerNotCalled);
        if (earlier == Earlier::kEndSignals && qb::EndSignalPending() != (sent ? SIGBUS : 0))
            ::_exit(kNotNoted); // a sent one only noted, as SIGTERM is; the run ends where it yields
        if (then == Then::kFaultOutside) {
            // A mapping of the program's own, not through the guard.
            void* own = ::mmap(nullptr, static_cast<std::size_t>(3 * page), PROT_READ, MAP_SHARED, fd, 0);
            static_cast<void>(::ftruncate(fd, page));
            const volatile char* bytes = static_cast<const char*>(own);
            static_cast<void>(bytes[2 * page]);
        }
        if (then == Then::kFaultInMapping) {
            static_cast<void>(::ftruncate(fd, page));
            const volatile char* bytes = mapping.Data();
            if (bytes[0] != 'x' || bytes[2 * page] != 0 || bytes[2 * page + 1] != 0)
                ::_exit(kNotZeros);
            try {
                mapping.RaiseIfCut();
                ::_exit(kNotCut);
            } catch (const qb::RunTimeError& e) {
                if (e.number() != qb::kErrInputPastEnd)
                    ::_exit(kNotCut);
            }
        }
    });
}

TEST(ReadOnlyMapping, OnlyAFaultInAMappingIsTakenAnyOtherSigbusActsAsItWould) {
    struct Row {
        const char* name;
        Earlier earlier;
        bool sent;
        Then then;
        int signal; // the signal that ends the child, or 0 for an exit
        int exit;
    } rows[] = {
        {"a fault in a mapping reads as zeros and is noted", Earlier::kDefault, false, Then::kFaultInMapping,
         0, 0},
        {"a sent SIGBUS ends the program", Earlier::kDefault, true, Then::kNothing, SIGBUS, 0},
        {"a fault outside the mappings ends the program", Earlier::kDefault, false, Then::kFaultOutside,
         SIGBUS, 0},
        {"a sent SIGBUS ignored, then a fault in a mapping", Earlier::kIgnored, true, Then::kFaultInMapping,
         0, 0},
        {"a sent SIGBUS to the earlier handler, then a fault in a mapping", Earlier::kHandler, true,
         Then::kFaultInMapping, 0, 0},
        {"a fault outside the mappings with the signal ignored ends the program", Earlier::kIgnored, false,
         Then::kFaultOutside, SIGBUS, 0},
        {"with the end signals, a sent SIGBUS is noted, then a fault in a mapping", Earlier::kEndSignals,
         true, Then::kFaultInMapping, 0, 0},
        {"with the end signals, a fault outside the mappings ends the program", Earlier::kEndSignals, false,
         Then::kFaultOutside, SIGBUS, 0},
    };
    for (const Row& row : rows) {
        TempCwd cwd;
        const int status = RunInChild(row.earlier, row.sent, row.then);
        if (row.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << row.name << ": " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.exit) << row.name << ": " << status;
        }
    }
}

} // namespace
