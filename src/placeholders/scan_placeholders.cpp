#include "placeholders/scan_placeholders.h"

#include "core/number.h"
#include "core/number_text.h"
#include "placeholders/krok_value.h"
#include "placeholders/positions.h"

namespace varitask {
namespace {

using detail::Positions;

bool is_operator(std::string_view cmd) {
    return cmd == "/s" || cmd == "/v" || cmd == "/p" || cmd == "/d" || cmd == "/z";
}

bool is_command(std::string_view cmd) {
    return is_operator(cmd) || cmd == "/m";
}

/// The commands of one chain, from the first command after the placeholder to the place where
/// no command stands. `i` is the position of the first command's letter; on return it is where
/// the chain stopped. Returns the last two characters read as a command.
std::string run_chain(const ProgramState &s, const Positions &t, long &i, long close, KrokValue &krok) {
    std::string cmd;
    for (;;) {
        cmd = std::string(t.sub(i - 1, 2));
        // The chain ends at its "}" at the latest: a table name after it is text again, not an
        // element of this chain.
        if (i - 1 >= close)
            break;
        std::string_view name = t.sub(i + 1, 2);
        char index = t.at(i + 3);
        if (cmd == "/m" && name != "} ") {
            krok = magnitude(krok);
            i += 2;
        } else if (is_table_name(name)) {
            if (is_operator(cmd))
                krok = combine(krok, cmd[1], table_entry(s, name, index));
            if (i + 4 >= close)
                break;
            i += 5;
        } else if (is_operator(cmd)) {
            // A literal is the run of digits after the command letter; the "}" ends it too.
            std::string literal = vir_ch(t.from(i + 1));
            krok = combine(krok, cmd[1], KrokValue::literal(text_to_number(literal)));
            i += static_cast<long>(literal.size()) + 2;
        } else {
            break;
        }
    }
    return cmd;
}

/// A value as a question shows it: right after an opening bracket without its sign blank
/// ("(2x - 4)", not "( 2x - 4)").
std::string after_bracket(bool question, const std::string &out, const std::string &number) {
    return question && !out.empty() && out.back() == '(' ? unsigned_text(number) : number;
}

} // namespace

ScanResult scan_placeholders_with_rest(ProgramState &s, std::string_view text, ScanMode mode) {
    const Positions t(text);
    const long L = t.length();
    const bool question = mode == ScanMode::question;
    ScanResult result;
    std::string &out = result.text;
    KrokValue krok;
    // The first "}" at or after `close_from`, kept for the placeholders after it: a text of many
    // placeholders and no "}" is searched once, not once per placeholder.
    long close_from = 0, next_close = 0;
    auto close_at_or_after = [&](long from) {
        if (close_from == 0 || from < close_from || (next_close != 0 && next_close < from)) {
            next_close = t.find("}", from);
            close_from = from;
        }
        return next_close;
    };
    long i = 1;
    while (i <= L - 2) {
        bool pending = false;
        // 1. A placeholder; its terminator now stands at i - 1.
        if (is_table_name(t.sub(i, 2))) {
            krok = table_entry(s, t.sub(i, 2), t.at(i + 2));
            s.krok = krok.value();
            i += 4;
            pending = true;
        } else if (question && t.at(i) == '^') {
            // 2. Superscript shorthand. Not right after a placeholder: the character after a
            // consumed blank is copied as it stands, as any other character there is.
            out += "<sup>" + unsigned_text(num_to_text(text_to_number(t.sub(i + 1, 1)))) + "</sup>";
            i += 2;
        }
        // 3. Simple reference: the blank is consumed.
        if (pending && t.at(i - 1) == ' ') {
            std::string number = krok.text();
            if (question && i - 6 >= 1 && t.sub(i - 6, 2) == "r/")
                number.erase(0, 1); // inside "{dr/": no sign position
            out += after_bracket(question, out, number);
            pending = false;
        }
        // 4. Command chain.
        if (pending) {
            const long start = i - 4;
            if (!is_command(t.sub(i - 1, 2))) {
                // Neither a blank nor a command: the value, and the terminator is read again
                // as text.
                out += after_bracket(question, out, krok.text());
                i -= 1;
                continue;
            }
            const long close = close_at_or_after(i);
            if (close == 0) {
                // A chain that is never closed stays as written.
                out += t.sub(start, 3);
                i -= 1;
                continue;
            }
            std::string cmd = run_chain(s, t, i, close, krok);
            if (cmd == "/m")
                krok = magnitude(krok); // the chain ended with "/m}"
            s.krok = krok.value();
            out += after_bracket(question, out, krok.text());
            i = close + 1;
        }
        // 5, 6.
        t.copy(i, out);
        ++i;
    }
    result.rest = std::string(t.from(i));
    return result;
}

std::string scan_placeholders(ProgramState &s, std::string_view text, ScanMode mode) {
    return scan_placeholders_with_rest(s, text, mode).text;
}

} // namespace varitask
