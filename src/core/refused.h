#pragma once

#include <stdexcept>
#include <string>

namespace varitask {

/// Thrown by deep code when an operation cannot complete. The operation boundary (a window
/// event, a command) runs the operation on a copy of the state and commits it only on success,
/// so a refusal leaves the program state and the files as they were. The message is UTF-8.
class Refused : public std::runtime_error {
public:
    explicit Refused(const std::string &message) : std::runtime_error(message) {}
};

} // namespace varitask
