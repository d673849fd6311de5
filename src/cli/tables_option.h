#pragma once

#include "core/state.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varitask::cli {

/// Reads "A0=3,-2;A1=...;A2=...;As=..." into the coefficient tables (entries from 1 on; the rest
/// set to 0). Refused on an unknown table name, a bad number or more than 20 values.
void read_tables_option(ProgramState &s, const std::string &text);

/// The four coefficient tables as JSON arrays of entries 1..20.
void put_tables(nlohmann::json &out, const ProgramState &s);

} // namespace varitask::cli
