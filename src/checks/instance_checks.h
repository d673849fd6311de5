#pragma once

#include "variants/variant.h"

#include <string>
#include <vector>

namespace varitask::checks {

/// What every built instance of a task must show, as `check` reports it (UTF-8): no two options
/// that read alike (reads_alike), and a key that points at the option holding the answer (as
/// the options show it: decimal commas, the first 11 characters). Tasks without options, with
/// answers in exact form ("v") and pair answers have no key to point at the answer's text.
std::vector<std::string> instance_faults(const VariantTask &t);

} // namespace varitask::checks
