#pragma once

#include "variants/variant.h"

#include <string>
#include <vector>

namespace varitask::checks {

/// What every built instance of a task must show, as `check` reports it (UTF-8): no two options
/// that read alike (reads_alike), and a key that points at the option holding the answer (as
/// the options show it: decimal commas, the first 11 characters). Tasks without options, with
/// answers in exact form ("v") and pair answers have no key to point at the answer's text.
/// `options_read`: each option as the pupil reads it (UTF-8, a formula picture as its text), when
/// known: two that read the same, blanks aside, are a repeat too (two pictures of one fraction are
/// two files, whose tags never read alike).
std::vector<std::string> instance_faults(const VariantTask &t,
                                         const std::vector<std::string> &options_read = {});

} // namespace varitask::checks
