/*
 * Runs the phases of one engine call in a fixed order on a private KvRun, then copies its tables
 * and kof values into the program state, so a refusal midway leaves the earlier results there.
 */
#include "engine/kv_ur.h"

#include "engine/display_text.h"
#include "engine/expansion.h"
#include "engine/kv_run.h"
#include "engine/multipliers.h"
#include "engine/term_scanner.h"

namespace varitask {

std::string kv_ur(ProgramState &s, RandomStream &draws, const std::string &a, const std::string &b) {
    detail::KvRun run = detail::start_run(s, draws, a, b);
    detail::term_scan(run);
    detail::multiplier_pass(run);
    // Comes after both drawing passes: "A01" reads coef_A0[1], which const_pass may have filled in
    // this very run.
    detail::placeholder_pass(run);
    detail::expand(run);
    std::string text = s.display_mode == "n" ? detail::display_text(run) : " ";

    // Every phase has completed: the results go into the program state.
    s.coef_A2 = run.coef.coef_A2;
    s.coef_A1 = run.coef.coef_A1;
    s.coef_A0 = run.coef.coef_A0;
    s.coef_As = run.coef.coef_As;
    s.kof2 = run.kof2;
    s.kof1 = run.kof1;
    s.kof0 = run.kof0;
    return text;
}

} // namespace varitask
