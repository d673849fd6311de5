/*
 * Reads table entries as numbers that remember their precision and does the chain arithmetic on
 * them. A value starts in table_entry or as a literal, passes through combine and magnitude one
 * command at a time, and text() writes it with the digits its final kind allows. Program state is
 * only read here.
 */
#include "placeholders/krok_value.h"

#include "core/number_text.h"

#include <cmath>

namespace varitask {

std::string KrokValue::text() const {
    if (kind_ == Kind::single)
        return num_to_text(static_cast<float>(value_));
    return num_to_text(value_);
}

bool is_table_name(std::string_view name) {
    return name == "A0" || name == "A1" || name == "A2" || name == "As";
}

KrokValue table_entry(const ProgramState &s, std::string_view name, char index) {
    // A one-character index read as a number: only a digit names an entry; entries 10 to 20
    // cannot be named.
    std::size_t entry = index >= '0' && index <= '9' ? static_cast<std::size_t>(index - '0') : 0;
    if (name == "As") {
        float x = s.coef_As[entry];
        return x == 0.0f ? KrokValue() : KrokValue::single(x);
    }
    double x = name == "A0" ? s.coef_A0[entry] : name == "A1" ? s.coef_A1[entry] : s.coef_A2[entry];
    return x == 0.0 ? KrokValue() : KrokValue::double_(x);
}

namespace {

// With T as float the step is rounded to single precision, so 1 / 3 keeps about seven digits. Any
// other letter returns a unchanged.
template <typename T> T apply(T a, char command, T b) {
    switch (command) {
    case 's':
        return a + b;
    case 'v':
        return a - b;
    case 'p':
        return a * b;
    case 'd':
        return a / b;
    default:
        return a;
    }
}

using Kind = KrokValue::Kind;

} // namespace

KrokValue combine(KrokValue value, char command, KrokValue operand) {
    if (command == 'z') {
        double x = std::pow(value.value(), operand.value());
        return KrokValue::double_(std::isfinite(x) ? x : 0.0);
    }
    // From the first double operand on, every further step of the chain is double too.
    if (value.kind() == Kind::double_ || operand.kind() == Kind::double_) {
        double x = apply(value.value(), command, operand.value());
        return KrokValue::double_(std::isfinite(x) ? x : 0.0);
    }
    // Neither operand is a double: the exact zero acts as a single-precision 0.
    float x = apply(static_cast<float>(value.value()), command, static_cast<float>(operand.value()));
    if (!std::isfinite(x))
        x = 0.0f;
    // Two exact zeros stay exact, even for 0 / 0, whose NaN has just become 0; single 2 minus
    // single 2 is a single 0 instead.
    if (value.kind() == Kind::exact_zero && operand.kind() == Kind::exact_zero && x == 0.0f)
        return KrokValue();
    return KrokValue::single(x);
}

KrokValue magnitude(KrokValue value) {
    if (value.kind() == Kind::single)
        return KrokValue::single(std::fabs(static_cast<float>(value.value())));
    if (value.kind() == Kind::double_)
        return KrokValue::double_(std::fabs(value.value()));
    return value;
}

} // namespace varitask
