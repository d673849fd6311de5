#include "sheets/sheet_code.h"

#include "core/refused.h"

#include <cstdint>

namespace varitask {
namespace {

std::uint32_t series_hash(const std::string &series) {
    std::uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : series)
        h = (h ^ c) * 16777619u;
    return h & 0xFFFu;
}

std::uint8_t crc8(std::uint32_t value, int bits) {
    std::uint8_t crc = 0;
    for (int i = bits - 1; i >= 0; --i) {
        const bool bit = ((value >> i) & 1u) != 0;
        const bool top = (crc & 0x80u) != 0;
        crc = static_cast<std::uint8_t>(crc << 1);
        if (bit != top)
            crc ^= 0x07u; // x^8 + x^2 + x + 1
    }
    return crc;
}

} // namespace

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

std::vector<bool> code_bits(const std::string &series, int variant, int page) {
    if (variant < 0 || variant > 1023 || page < 1 || page > 4)
        throw Refused("the sheet of variant " + std::to_string(variant) +
                      " has no second code (variants 1 to 1023)");
    const std::uint32_t value = static_cast<std::uint32_t>(variant) << 14 |
                                static_cast<std::uint32_t>(page - 1) << 12 | series_hash(series);
    const std::uint32_t word = value << 8 | crc8(value, 24);
    std::vector<bool> bits;
    for (int i = static_cast<int>(code_bit_count) - 1; i >= 0; --i)
        bits.push_back(((word >> i) & 1u) != 0);
    return bits;
}

std::optional<CodeBitsRead> read_code_bits(const std::vector<bool> &bits, const std::string &series) {
    if (bits.size() != code_bit_count)
        return std::nullopt;
    std::uint32_t word = 0;
    for (bool b : bits)
        word = word << 1 | (b ? 1u : 0u);
    const std::uint32_t value = word >> 8;
    if (crc8(value, 24) != (word & 0xFFu) || (value & 0xFFFu) != series_hash(series))
        return std::nullopt;
    CodeBitsRead read{static_cast<int>(value >> 14), static_cast<int>((value >> 12) & 3u) + 1};
    if (read.variant < 1)
        return std::nullopt;
    return read;
}

} // namespace varitask
