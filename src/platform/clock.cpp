/*
 * Formats the current local date; the ten characters and their terminator fit the 16-byte buffer.
 */
#include "platform/clock.h"

#include <ctime>

namespace varitask {

std::string today_short_date() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%d.%m.%Y", &local);
    return buffer;
}

} // namespace varitask
