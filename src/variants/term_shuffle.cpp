#include "variants/term_shuffle.h"

#include "core/random_stream.h"

#include <string_view>
#include <utility>
#include <vector>

namespace varitask {
namespace {

constexpr std::size_t max_terms = 20;

bool is_relation(char c) {
    return c == '=' || c == '<' || c == '>' || c == '[' || c == ']';
}

bool is_separator(char c) {
    return c == '+' || c == '-' || c == ' ' || is_relation(c);
}

} // namespace

std::string term_shuffle(const std::string &text, RandomStream &random) {
    // The added blank closes the last term, which would otherwise not be stored.
    std::string s = text + " ";
    std::vector<std::string> terms;
    std::string rel;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        if (is_relation(c))
            rel = std::string(1, c);
        if (is_separator(c) && depth % 2 == 0) {
            depth = 0;
            if (terms.size() < max_terms)
                terms.push_back(s.substr(start, k - start));
            start = k + 1;
        }
        // Both signs count up, so an odd depth means inside: "(x+1)" stays one term.
        if (c == '(' || c == ')')
            ++depth;
    }
    int n = static_cast<int>(terms.size());
    for (int i = 0; i < 10; ++i) {
        int p = random.pick(n), q = random.pick(n);
        if (p != q)
            std::swap(terms[p - 1], terms[q - 1]);
    }
    // The sign goes before term pos + 1: terms b, a, c with pos 1 give "b=a+c". With pos 3 no term
    // follows, so "=0" is added at the end.
    int pos = random.pick(n);

    std::string out;
    for (int k = 1; k <= n; ++k) {
        const std::string &term = terms[k - 1];
        bool zero = term == "0";
        if (!zero && k == pos + 1)
            out += rel + term;
        else if (zero && k == pos + 1 && k == n)
            out += rel + "0";
        else if (zero && k == pos + 1)
            out += rel;
        else if (k == 1 && zero && pos == 1)
            out += "0";
        else if (k != 1 && !zero)
            out += "+" + term;
        else if (k == 1 && !zero)
            out += term;
    }
    if (pos == n)
        out += rel + "0";
    if (!out.empty() && out[0] == '+')
        out.erase(0, 1);
    std::size_t eq_plus = out.find("=+");
    if (eq_plus != std::string::npos)
        out.erase(eq_plus + 1, 1);
    return out;
}

} // namespace varitask
