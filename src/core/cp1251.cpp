#include "core/cp1251.h"

#include "core/refused.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace varitask {
namespace {

struct IconvCloser {
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

/// Converts with iconv; returns false at the first byte that cannot be converted and leaves the
/// offset of that input byte in `bad_at`.
bool convert(const char *to, const char *from, std::string_view in, std::string &out, std::size_t &bad_at) {
    std::unique_ptr<void, IconvCloser> cd(iconv_open(to, from));
    if (cd.get() == reinterpret_cast<void *>(-1)) {
        cd.release();
        throw Refused(std::string("the text conversion ") + from + " -> " + to +
                      " is not available on this system");
    }
    out.clear();
    out.reserve(in.size() * 2);
    char *src = const_cast<char *>(in.data());
    std::size_t src_left = in.size();
    char buffer[1024];
    while (src_left > 0) {
        char *dst = buffer;
        std::size_t dst_left = sizeof buffer;
        std::size_t rc = iconv(static_cast<iconv_t>(cd.get()), &src, &src_left, &dst, &dst_left);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            bad_at = in.size() - src_left;
            return false;
        }
    }
    return true;
}

} // namespace

std::string to_cp1251(std::string_view utf8, std::string_view where) {
    if (is_ascii(utf8))
        return std::string(utf8);
    std::string out;
    std::size_t bad_at = 0;
    if (convert("CP1251", "UTF-8", utf8, out, bad_at))
        return out;
    // Name the character that has no windows-1251 form, with its line.
    std::size_t line = 1;
    for (std::size_t i = 0; i < bad_at; ++i)
        if (utf8[i] == '\n')
            ++line;
    std::size_t len = 1;
    // Bytes of the form 10xxxxxx continue a character, so the message shows it whole: for E4 B8
    // AD, len grows from 1 to 3.
    while (bad_at + len < utf8.size() && (static_cast<unsigned char>(utf8[bad_at + len]) & 0xC0) == 0x80)
        ++len;
    std::string shown(utf8.substr(bad_at, len));
    std::string message = "the character \"" + shown + "\"";
    if (!where.empty())
        message += " in " + std::string(where);
    if (utf8.find('\n') != std::string_view::npos)
        message += ", line " + std::to_string(line);
    message += " cannot be written in windows-1251 (or is not valid UTF-8)";
    throw Refused(message);
}

std::string to_utf8(std::string_view cp1251) {
    if (is_ascii(cp1251))
        return std::string(cp1251);
    std::string out;
    out.reserve(cp1251.size() * 2);
    // 0x98 is the one unassigned byte; give it the replacement character and go on.
    std::size_t start = 0;
    while (start <= cp1251.size()) {
        std::size_t stop = cp1251.find('\x98', start);
        std::string_view piece =
            cp1251.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
        std::string converted;
        std::size_t bad_at = 0;
        convert("UTF-8", "CP1251", piece, converted, bad_at);
        out += converted;
        if (stop == std::string_view::npos)
            break;
        out += "\xEF\xBF\xBD";
        start = stop + 1;
    }
    return out;
}

bool looks_like_utf8(std::string_view bytes) {
    bool multi = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one.
        // The windows-1251 bytes CF F0 fail below: CF announces two bytes, but F0 is not a
        // continuation byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || (len == 2 && c < 0xC2) || i + len > bytes.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        multi = multi || len > 1;
        i += len;
    }
    return multi;
}

} // namespace varitask
