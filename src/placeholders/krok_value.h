#pragma once

#include "core/state.h"

#include <string>
#include <string_view>

namespace varitask {

/// The value a placeholder builds (krok). Its precision follows the operands: an entry of
/// coef_As is single precision, an entry that holds no drawn value is an exact 0 of no
/// particular precision, a literal and an entry of coef_A0, coef_A1, coef_A2 are doubles.
class KrokValue {
public:
    enum class Kind { exact_zero, single, double_ };

    KrokValue() = default;

    static KrokValue single(float x) { return KrokValue(Kind::single, static_cast<double>(x)); }
    static KrokValue double_(double x) { return KrokValue(Kind::double_, x); }
    /// A literal written in a chain: always a double.
    static KrokValue literal(double x) { return double_(x); }

    Kind kind() const { return kind_; }
    double value() const { return value_; }

    /// The number text: 7 digits for a single-precision value, 15 otherwise.
    std::string text() const;

private:
    KrokValue(Kind kind, double value) : kind_(kind), value_(value) {}

    Kind kind_ = Kind::exact_zero;
    double value_ = 0;
};

/// True for the four table names "A0", "A1", "A2", "As" (case-sensitive).
bool is_table_name(std::string_view name);

/// The entry of the table `name` selected by the index character: "1" to "9" select entries
/// 1 to 9; "0", a blank and every other character select entry 0, which reads as 0. An entry
/// that reads 0 is the exact zero.
KrokValue table_entry(const ProgramState &s, std::string_view name, char index);

/// Applies a command letter: 's' +, 'v' -, 'p' *, 'd' /, 'z' power. The result is single
/// precision when no operand is a double (a power is always a double). A result that is not a
/// finite number (division by 0, 0 to a negative power, a negative base to a fractional power,
/// overflow) is 0.
KrokValue combine(KrokValue value, char command, KrokValue operand);

/// The absolute value, in the value's own precision.
KrokValue magnitude(KrokValue value);

} // namespace varitask
