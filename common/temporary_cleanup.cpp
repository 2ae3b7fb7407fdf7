/*
 * Keeps a fixed table of up to sixteen temporary file names that a handler for SIGINT, SIGTERM and
 * SIGHUP unlinks before passing the signal on to the action in place before it. RegisterTemporary
 * claims a slot through a free, filling, armed sequence and installs the handlers on first use;
 * ReleaseTemporary frees the slot again. The handler touches only the static slots and the saved
 * actions, and unlinks a name only once its slot is armed, after the copy is complete.
 * CleanupSignalsBlocked holds these signals off in the calling thread while a file is created and
 * registered.
 */
#include "temporary_cleanup.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace tarnex::detail {
namespace {

// The position of a signal here is also its position in g_previous.
constexpr std::array<int, 3> kCleanupSignals = {SIGINT, SIGTERM, SIGHUP};

// kFilling hides a claimed slot from the handler while its name is copied.
enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };

// Static storage: the handler must neither allocate nor follow pointers that another thread may free.
struct Slot {
    std::atomic<int> state{kFree};
    char name[PATH_MAX]{};
};
// The handler loads these atomics, and a signal handler may use only lock-free atomic objects.
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::size_t kSlots = 16;
std::array<Slot, kSlots> g_slots;
// The actions in force before ours, one per signal, copied once at installation.
std::array<struct sigaction, kCleanupSignals.size()> g_previous{};

// A signal not in the list gives 0.
std::size_t SignalIndex(int signal_number) {
    for (std::size_t i = 0; i < kCleanupSignals.size(); ++i)
        if (kCleanupSignals[i] == signal_number) return i;
    return 0;
}

extern "C" void RemoveTemporariesOnSignal(int signal_number, siginfo_t* info, void* context) {
    // unlink may change errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    for (Slot& slot : g_slots)
        if (slot.state.load() == kArmed) ::unlink(slot.name);
    const struct sigaction& previous = g_previous[SignalIndex(signal_number)];
    // The earlier action is called in the form it was installed: three arguments with SA_SIGINFO,
    // otherwise one.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal_number, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal_number);
    } else {
        // The default action: the signal is blocked while this handler runs, so it is delivered (and
        // ends the process with the usual status) as soon as the handler returns.
        ::sigaction(signal_number, &previous, nullptr);
        ::raise(signal_number);
    }
    errno = saved_errno;
}

// Installs the handler once, on the first temporary file. A signal the program ignores stays ignored.
void InstallHandlers() {
    static std::once_flag once;
    // Concurrent first registrations install once; the others wait until it is done.
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
            struct sigaction previous {};
            if (::sigaction(kCleanupSignals[i], nullptr, &previous) != 0) continue;
            // An ignored signal keeps SIG_IGN, e.g. SIGHUP under nohup, and gets no cleanup.
            if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
            g_previous[i] = previous;
            struct sigaction ours {};
            ours.sa_sigaction = &RemoveTemporariesOnSignal;
            // SA_RESTART makes system calls interrupted by the signal resume after a chained
            // handler returns instead of failing with EINTR.
            ours.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&ours.sa_mask);
            ::sigaction(kCleanupSignals[i], &ours, nullptr);
        }
    });
}

sigset_t CleanupSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kCleanupSignals)
        sigaddset(&set, signal_number);
    return set;
}

} // namespace

// The old mask is saved so the destructor restores it exactly, which keeps nested guards correct.
CleanupSignalsBlocked::CleanupSignalsBlocked() {
    const sigset_t set = CleanupSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int RegisterTemporary(const char* name) noexcept {
    const std::size_t length = std::strlen(name);
    // Name and NUL must fit the PATH_MAX buffer; a longer name is refused before any handler is
    // installed.
    if (length >= PATH_MAX) return -1;
    InstallHandlers();
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        // The compare-exchange claims a free slot atomically, so two threads never fill the same
        // one.
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_slots[i].name, name, length + 1);
        // Armed only after the copy, including the NUL unlink needs, so the handler never sees a
        // half-written name.
        g_slots[i].state.store(kArmed);
        return static_cast<int>(i);
    }
    return -1;
}

void ReleaseTemporary(int slot) noexcept {
    // Out-of-range values, including the -1 of a failed registration, are ignored, so callers may
    // release whatever they got back.
    if (slot < 0 || std::size_t(slot) >= kSlots) return;
    g_slots[std::size_t(slot)].state.store(kFree);
}

} // namespace tarnex::detail
