#pragma once

// The pieces of a shown text, as a pupil tells them apart: numbers, x, signs, groups, powers and
// the relation. Blanks, "&nbsp;" and the tags that only style the text stand between pieces.

#include "checks/shown_equation.h"
#include "checks/shown_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace varitask::checks::detail {

/// The highest power of x a reading keeps; a text beyond it is not an equation of this program.
inline constexpr int max_degree = 64;

enum class TokenKind { number, x, plus, minus, times, divide, open, close, power, relation, end, bad };

struct Token {
    TokenKind kind = TokenKind::end;
    std::size_t at = 0, next = 0; ///< 0-based start, and where the text goes on after it
    Real value = 0;               ///< number
    int power = 0;                ///< power
    Relation relation = Relation::equal;
    std::string why; ///< bad
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    /// The next piece, not yet taken. What cannot be part of an equation is a piece of kind
    /// `bad` that says why.
    Token peek();

    /// Goes on after the piece.
    void take(const Token &t) { i_ = t.next; }

private:
    void skip();
    Token make(TokenKind kind, std::size_t at, std::size_t length);
    Token bad(std::size_t at, std::string why);
    Token relation(std::size_t at, std::size_t length, Relation plain, Relation or_equal);
    Token classify(std::size_t j);
    Token number_at(std::size_t j);
    Token angle_at(std::size_t j);
    Token entity_at(std::size_t j);
    Token power_at(std::size_t j);

    std::string_view t_;
    std::size_t i_ = 0;
    bool underline_ = false; ///< inside <u> ... </u>: "<" and ">" are "or equal"
};

} // namespace varitask::checks::detail
