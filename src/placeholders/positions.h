#pragma once

#include <string>
#include <string_view>

namespace varitask::detail {

/// A text read with the 1-based positions the placeholder rules count. Every read outside
/// 1..length gives the empty text, so a rule that looks past either end never leaves the text.
class Positions {
public:
    explicit Positions(std::string_view text) : text_(text) {}

    long length() const { return static_cast<long>(text_.size()); }

    bool inside(long i) const { return i >= 1 && i <= length(); }

    /// The character at i, or '\0' (no character) outside the text.
    char at(long i) const { return inside(i) ? text_[static_cast<std::size_t>(i - 1)] : '\0'; }

    /// Up to n characters from position i, clipped to the text.
    std::string_view sub(long i, long n) const {
        long first = i < 1 ? 1 : i;
        long last = i + n - 1 > length() ? length() : i + n - 1;
        if (n <= 0 || first > last)
            return {};
        return text_.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }

    /// The characters from i to the end (empty past the end).
    std::string_view from(long i) const { return sub(i, length() - i + 1); }

    /// Position of the first occurrence of `what` at or after `start`, 0 when there is none.
    long find(std::string_view what, long start) const {
        if (start < 1)
            start = 1;
        if (start > length())
            return 0;
        std::size_t at = text_.find(what, static_cast<std::size_t>(start - 1));
        return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
    }

    /// Appends the character at i to `out` when there is one.
    void copy(long i, std::string &out) const {
        if (inside(i))
            out += text_[static_cast<std::size_t>(i - 1)];
    }

private:
    std::string_view text_;
};

} // namespace varitask::detail
