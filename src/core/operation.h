#pragma once

#include "core/refused.h"

#include <string>
#include <utility>

namespace varitask {

/// Runs one operation on a copy of the state (the engine state, or a front end's state that holds
/// it) and commits the copy only when it completes. Returns the refusal's message, or an empty
/// text on success.
template <typename State, typename Operation> std::string run_operation(State &state, Operation &&op) {
    State work = state;
    try {
        std::forward<Operation>(op)(work);
    } catch (const Refused &refused) {
        return refused.what();
    }
    state = std::move(work);
    return {};
}

} // namespace varitask
