#pragma once

#include "core/services.h"
#include "core/state.h"
#include "variants/variant.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace varitask {

/// One press of Command3 built in memory: the attempt loop, the answers and options of every task
/// of the project. The state moves on as the press does (counters, Text3, answer_keys, n_pic).
/// Refused, naming the block file and the task, for a task that cannot be read or accepted; the
/// caller's copy of the state is then unchanged. Draws on a recording canvas; writes nothing.
Variant build_variant(ProgramState &s, Services &services);

/// Writes a built variant: kroN.html, the answers document when it goes apart, every picture;
/// all under temporary names first, renamed when every one is written. Returns the files written.
std::vector<std::filesystem::path> write_variant(const Variant &v, ProgramState &s, Services &services);

/// What a press of Command3 did.
struct PressResult {
    std::vector<Variant> variants;             ///< kept only when asked (exports); else empty
    std::vector<std::filesystem::path> written; ///< every file written, in order
    int variants_written = 0;
    std::string refusal; ///< empty when every variant was written; else why the press stopped
};

/// Hooks of a press for its caller.
struct PressHooks {
    /// Called after each variant is written and committed (the window repaints, the command line
    /// moves its progress bar).
    std::function<void(const ProgramState &, const Variant &)> after_variant;
    bool keep_variants = false; ///< keep the built variants in the result
};

/// Command3: one variant, or with Check4 ticked a series until Text3 reaches Text5. Each variant is
/// built, written and committed to `s` on its own; a refusal stops the press with the variants
/// written so far kept (their files and counters) and nothing of the refused one left behind.
PressResult press_command3(ProgramState &s, Services &services, const PressHooks &hooks = {});

} // namespace varitask
