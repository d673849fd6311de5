#pragma once

// The task kinds a type line names ("$kv_urv n 2 n p 3"): which engine draws the template, how
// it is shown, and whether a variant builds it. The preview, the variant builder and the author's
// check all read them here.

#include <array>
#include <string>
#include <string_view>

namespace varitask {

/// The engine that turns a kind's template into what the pupil sees.
enum class KindEngine {
    kv_ur,      ///< an equation, shown as text
    inequality, ///< an inequality, shown as text with its relation sign in place of "="
    dr_ur,      ///< a formula picture: fractions, or a root
};

struct TaskKind {
    std::string_view keyword;
    KindEngine engine;
    bool system; ///< two parts joined by "|" in the template, shown one above the other
    bool root;   ///< the formula holds a root: the equation solved is the one it leads to
    bool built;  ///< written into variants; the other kinds are shown in the preview only
};

// clang-format off
inline constexpr std::array<TaskKind, 8> task_kinds{{
    // keyword engine                  system root   built
    {"kv_urv", KindEngine::kv_ur,      false, false, true},
    {"kv_urs", KindEngine::kv_ur,      true,  false, true},
    {"kv_nrs", KindEngine::inequality, true,  false, true},
    {"sq1urv", KindEngine::dr_ur,      false, true,  true},
    {"dr_urv", KindEngine::dr_ur,      false, false, true},
    {"kv_ner", KindEngine::inequality, false, false, false},
    {"dr_ner", KindEngine::dr_ur,      false, false, false},
    {"sq1ner", KindEngine::dr_ur,      false, true,  false},
}};
// clang-format on

/// The kind of a type line's keyword (matched exactly); nullptr when no kind has it.
const TaskKind *find_task_kind(std::string_view keyword);

/// The keywords of the kinds variants skip (shown in the preview only), as "kv_ner, dr_ner, sq1ner".
std::string skipped_kinds_text();

} // namespace varitask
