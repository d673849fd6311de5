#include "sheets/sheet_code.h"

namespace varitask {

std::string sheet_payload(const std::string &series, int variant, int page) {
    return "VT:" + series + ":" + std::to_string(variant) + ":" + std::to_string(page);
}

std::optional<SheetCode> parse_sheet_payload(const std::string &payload) {
    if (payload.rfind("VT:", 0) != 0)
        return std::nullopt;
    std::size_t a = payload.find(':', 3);
    std::size_t b = a == std::string::npos ? a : payload.find(':', a + 1);
    if (b == std::string::npos)
        return std::nullopt;
    SheetCode code;
    code.series = payload.substr(3, a - 3);
    std::string variant = payload.substr(a + 1, b - a - 1), page = payload.substr(b + 1);
    auto whole = [](const std::string &t) {
        return !t.empty() && t.size() <= 6 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (code.series.empty() || !whole(variant) || !whole(page))
        return std::nullopt;
    code.variant = std::stoi(variant);
    code.page = std::stoi(page);
    return code;
}

} // namespace varitask
