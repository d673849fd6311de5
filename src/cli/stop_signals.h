#pragma once

#include <atomic>
#include <csignal>

namespace varitask::cli {

/// While it lives, SIGINT and SIGTERM ask the running work to stop after the piece being written
/// (a variant, a scanned page) instead of ending the program; a second one ends it at once.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals &) = delete;
    StopOnSignals &operator=(const StopOnSignals &) = delete;

    /// Set once a signal asked to stop.
    static const std::atomic<bool> &requested();

    /// The exit status after a stop: 128 + the signal (130 for SIGINT, 143 for SIGTERM).
    static int exit_status();

private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

} // namespace varitask::cli
