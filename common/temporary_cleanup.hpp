#pragma once
// Temporary files that are removed when the process ends on SIGINT, SIGTERM or SIGHUP. The names are
// copied into fixed storage beforehand, so the signal handler only calls unlink; after that the signal
// takes its course as it would have without us (the process ends with the usual signal status, or an
// earlier handler of the program runs).
#include <csignal>

namespace tarnex::detail {

// Blocks the three signals for the lifetime of the object (in this thread), so that a file can be
// created and registered with no gap in between.
class CleanupSignalsBlocked {
  public:
    CleanupSignalsBlocked();
    ~CleanupSignalsBlocked();
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

  private:
    sigset_t previous_{};
};

// Registers a name for removal on the signals; -1 when it cannot be registered (too long, or too many
// at once), in which case the file is simply not removed on a signal.
int RegisterTemporary(const char* name) noexcept;
// Ends the registration; the slot may be reused.
void ReleaseTemporary(int slot) noexcept;

} // namespace tarnex::detail
