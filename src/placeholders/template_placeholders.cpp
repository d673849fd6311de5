#include "placeholders/template_placeholders.h"

#include "core/number.h"
#include "placeholders/krok_value.h"
#include "placeholders/positions.h"

#include <algorithm>
#include <optional>

namespace varitask {
namespace {

using detail::Positions;

bool is_command_letter(char c) {
    return c == 's' || c == 'v' || c == 'p' || c == 'd' || c == 'z' || c == 'm';
}

/// The value of the chain of the placeholder at `start`, closed by the "}" at `close`;
/// nothing when an element breaks the rules.
std::optional<KrokValue> chain_value(const ProgramState &s, const Positions &t, long start, long close) {
    KrokValue value = table_entry(s, t.sub(start, 2), t.at(start + 2));
    for (long e = start + 3;; e += 5) {
        char command = t.at(e + 1);
        if (e + 1 >= close || t.at(e) != '/' || !is_command_letter(command))
            return std::nullopt;
        std::string_view name = t.sub(e + 2, 2);
        if (is_table_name(name) && e + 4 < close) {
            KrokValue entry = table_entry(s, name, t.at(e + 4));
            value = command == 'm' ? magnitude(entry) : combine(value, command, entry);
            if (e + 5 == close)
                return value;
            continue;
        }
        if (command == 'm')
            return std::nullopt; // "/m" takes a table reference only
        // A literal: the whole text up to the "}", read as a number; it ends the chain.
        double literal = text_to_number(t.sub(e + 2, close - e - 2));
        return combine(value, command, KrokValue::literal(literal));
    }
}

} // namespace

std::string fill_template_placeholders(ProgramState &s, std::string t) {
    // The search moves left to right and a replacement ends before it, so the text ahead of the
    // search is always the template as given: positions are the template's, and what is behind
    // goes to `out` once.
    const Positions text(t);
    std::string out;
    long copied = 0;                     // template positions 1..copied stand in `out`
    long close_from = 0, next_close = 0; // the first "}" at or after close_from
    long p = 1;
    for (;;) {
        long start = text.find("A", p);
        if (start == 0)
            break;
        if (!is_table_name(text.sub(start, 2))) {
            p = start + 4;
            continue;
        }
        long end = start + 2; // last character replaced
        std::optional<KrokValue> value;
        if (text.at(start + 3) != '/') {
            value = table_entry(s, text.sub(start, 2), text.at(start + 2));
        } else {
            if (close_from == 0 || (next_close != 0 && next_close < start)) {
                next_close = text.find("}", start);
                close_from = start;
            }
            long close = next_close;
            if (close == 0) {
                p = start + 3; // never closed: left as written
                continue;
            }
            value = chain_value(s, text, start, close);
            if (!value) {
                p = close + 1; // a broken chain is left as written
                continue;
            }
            end = close;
        }
        s.krok = value->value();
        out.append(t, static_cast<std::size_t>(copied), static_cast<std::size_t>(start - 1 - copied));
        out += value->text();                  // a number holds no "A"
        copied = std::min(end, text.length()); // "A0" at the very end replaces what there is
        p = end + 1;
    }
    out.append(t, static_cast<std::size_t>(copied));
    return out;
}

} // namespace varitask
