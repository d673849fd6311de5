#include "engine/display_text.h"

#include "core/number_text.h"

#include <string_view>

namespace varitask::detail {
namespace {

enum class Follows { nothing, constant, multiplier, square, x };

/// Reads the coefficient tables back in the order of their entries, one counter per table.
class Reader {
public:
    explicit Reader(const KvRun &run) : run_(run) {}

    /// The next entry of the table (0, 1, 2 for coef_A0..coef_A2, 3 for coef_As), not taken.
    double next(int table) const { return value(table, checked(table)); }

    /// Takes the next entry and gives its number text.
    std::string take(int table) {
        std::size_t k = checked(table);
        ++counter_[table];
        if (table == 3)
            return num_to_text(run_.coef.coef_As[k]);
        return num_to_text(value(table, k));
    }

private:
    std::size_t checked(int table) const {
        static const char *const names[] = {"coef_A0", "coef_A1", "coef_A2", "coef_As"};
        int k = counter_[table] + 1;
        if (k > ProgramState::table_size)
            run_.refuse(std::string("its text needs more than 20 values of ") + names[table]);
        return static_cast<std::size_t>(k);
    }

    double value(int table, std::size_t k) const {
        switch (table) {
        case 0:
            return run_.coef.coef_A0[k];
        case 1:
            return run_.coef.coef_A1[k];
        case 2:
            return run_.coef.coef_A2[k];
        default:
            return static_cast<double>(run_.coef.coef_As[k]);
        }
    }

    const KvRun &run_;
    int counter_[4] = {0, 0, 0, 0};
};

/// What follows a letter decides which table its value comes from.
Follows what_follows(std::string_view after) {
    auto next_is = [&](std::string_view s) { return after.substr(0, s.size()) == s; };
    if (!after.empty() && std::string_view("+-)= ").find(after[0]) != std::string_view::npos)
        return Follows::constant;
    if (next_is("(") || next_is("x(") || next_is("x^2("))
        return Follows::multiplier;
    if (next_is("x^2"))
        return Follows::square;
    if (next_is("x"))
        return Follows::x;
    return Follows::nothing;
}

int table_of(Follows f) {
    switch (f) {
    case Follows::constant:
        return 0;
    case Follows::x:
        return 1;
    case Follows::square:
        return 2;
    default:
        return 3;
    }
}

} // namespace

std::string display_text(const KvRun &run) {
    const std::string walk = run.tpl.text() + " ";
    Reader reader(run);
    std::string out;
    for (std::size_t i = 0; i < walk.size(); ++i) { // i = p - 1
        char ch = walk[i];
        char prev = i > 0 ? walk[i - 1] : '\0';
        std::string_view after = std::string_view(walk).substr(i + 1, 4);
        Follows follows = is_letter(ch) ? what_follows(after) : Follows::nothing;
        if (follows != Follows::nothing) {
            int table = table_of(follows);
            bool drop = false;
            if (ch == 'b' || ch == 'd') // b and d carry their sign: the "+" before them goes
                drop = prev == '+';
            else if (ch == 'e') // e's "+" goes only before a negative value
                drop = prev == '+' && reader.next(table) < 0;
            else if (follows != Follows::constant && reader.next(table) == 1) {
                reader.take(table); // a coefficient or multiplier 1 of a, c, f, g is left out
                continue;
            }
            if (drop && !out.empty())
                out.pop_back();
            std::string number = reader.take(table);
            out += !out.empty() && out.back() == '(' ? unsigned_text(number) : number; // "(2x", not "( 2x"
        } else if (ch == 'x') {
            out += "<b>x</b>";
        } else if (ch == '^') {
            out += "<sup>";
            out += after.substr(0, 1);
            out += "</sup>";
            ++i;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace varitask::detail
