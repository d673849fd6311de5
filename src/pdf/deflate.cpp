#include "pdf/deflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace varitask::pdf {

std::string deflated(std::string_view bytes) {
    // One compressor a thread: making one costs more than compressing a page.
    thread_local std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor *)> compressor(
        libdeflate_alloc_compressor(6), libdeflate_free_compressor);
    if (!compressor)
        throw std::bad_alloc();
    std::string out(libdeflate_zlib_compress_bound(compressor.get(), bytes.size()), '\0');
    std::size_t size =
        libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size());
    out.resize(size);
    return out;
}

} // namespace varitask::pdf
