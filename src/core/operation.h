#pragma once

#include "core/refused.h"
#include "core/state.h"

#include <string>
#include <utility>

namespace varitask {

/// Runs one operation on a copy of the state and commits the copy only when it completes.
/// Returns the refusal's message, or an empty text on success.
template <typename Operation> std::string run_operation(ProgramState &state, Operation &&op) {
    ProgramState work = state;
    try {
        std::forward<Operation>(op)(work);
    } catch (const Refused &refused) {
        return refused.what();
    }
    state = std::move(work);
    return {};
}

} // namespace varitask
