// The term scanner after its x passes were made linear in the length of the template gives
// exactly what it gave before: it is compared with its reference model (the passes as they were)
// on many random templates made of the pieces its rules look for.
#include "reference_models.h"

#include "core/random_stream.h"
#include "core/refused.h"
#include "engine/param_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace varitask {
namespace {

using detail::KvRun;
using detail::TermTable;

/// What a scan leaves: the term tables and the coefficient tables, or the refusal.
struct Scanned {
    std::optional<KvRun> run;
    std::string refusal;
};

template <typename Scan> Scanned scanned(const std::string &tpl, std::uint64_t seed, Scan scan) {
    ProgramState s;
    Scanned out;
    try {
        RandomStream draws(seed);
        KvRun run = detail::start_run(s, draws, tpl, fixed_param_line);
        scan(run);
        run.draws = nullptr; // the stream ends here; the tables are what is compared
        out.run = std::move(run);
    } catch (const Refused &refused) {
        out.refusal = refused.what();
    }
    return out;
}

void expect_same_table(const TermTable &a, const TermTable &b) {
    ASSERT_EQ(a.count, b.count);
    for (std::size_t i = 1; i < a.row.size(); ++i)
        ASSERT_EQ(a.row[i], b.row[i]) << "row " << i;
}

TEST(UnchangedOutputs, TermScanner) {
    const std::vector<std::string> pieces = {
        "x",  "x^2", "a",  "b", "c", "d", "e", "f", "g",  "+",    "-",  "=",   "(",    ")",    " ",    "2",
        "15", ".5",  "A0", "A", "1", "(", ")", "^", "x(", "x^2(", ")(", ")^2", "A01x", "3.5x", "-12x", "1A"};
    std::mt19937 random(11);
    for (int round = 0; round < 8000; ++round) {
        std::string tpl;
        int count = static_cast<int>(random() % 24);
        for (int k = 0; k < count; ++k)
            tpl += pieces[random() % pieces.size()];
        if (random() % 2)
            tpl += "=0";
        SCOPED_TRACE("\"" + tpl + "\"");
        Scanned now = scanned(tpl, static_cast<std::uint64_t>(round), detail::term_scan);
        Scanned before = scanned(tpl, static_cast<std::uint64_t>(round), reference::term_scan);
        ASSERT_EQ(now.refusal, before.refusal);
        if (!now.run)
            continue;
        const KvRun &a = *now.run, &b = *before.run;
        for (int degree = 0; degree <= 2; ++degree)
            for (bool left : {true, false}) {
                SCOPED_TRACE("degree " + std::to_string(degree) + (left ? " left" : " right"));
                expect_same_table(a.terms.of(degree, left), b.terms.of(degree, left));
            }
        ASSERT_EQ(a.coef.coef_A2, b.coef.coef_A2);
        ASSERT_EQ(a.coef.coef_A1, b.coef.coef_A1);
        ASSERT_EQ(a.coef.coef_A0, b.coef.coef_A0);
        ASSERT_EQ(a.coef.n_a2, b.coef.n_a2);
        ASSERT_EQ(a.coef.n_a1, b.coef.n_a1);
        ASSERT_EQ(a.coef.n_a0, b.coef.n_a0);
    }
}

} // namespace
} // namespace varitask
