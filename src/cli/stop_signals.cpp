/*
 * Turns SIGINT and SIGTERM into a flag that running work can poll, and restores the earlier
 * handlers afterwards.
 */
#include "cli/stop_signals.h"

#include <signal.h>

namespace varitask::cli {
namespace {

std::atomic<bool> stop_requested{false};
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) {
    // Stored before the flag, so whoever sees the flag set also finds the number.
    stop_signal = signal;
    stop_requested.store(true);
}

} // namespace

StopOnSignals::StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    // The first delivery restores that signal's default action.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &old_int_);
    ::sigaction(SIGTERM, &action, &old_term_);
}

StopOnSignals::~StopOnSignals() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGTERM, &old_term_, nullptr);
}

const std::atomic<bool> &StopOnSignals::requested() {
    return stop_requested;
}

int StopOnSignals::exit_status() {
    return 128 + static_cast<int>(stop_signal);
}

} // namespace varitask::cli
