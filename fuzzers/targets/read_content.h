#pragma once

// A cell of a variant read as content: any text as the HTML an engine or a question line wrote,
// with two pictures of the press to name ("ImageF/www 1.bmp", "www_2.bmp"). Every formula names
// one of them or none, and reading the text again gives the same content.
#include "common.h"
#include "variants/content.h"

#include <cstdlib>
#include <vector>

namespace varitask::fuzz::read_content_target {

inline void check(const Content &content, std::size_t pictures) {
    for (const Run &run : content) {
        if (run.kind == Run::Kind::formula && run.picture != -1 &&
            (run.picture < 0 || static_cast<std::size_t>(run.picture) >= pictures))
            std::abort();
        if (run.kind == Run::Kind::text && run.text.empty())
            std::abort();
        for (const auto &row : run.rows)
            for (const Content &cell : row)
                check(cell, pictures);
    }
}

inline void run(std::string_view input) {
    std::vector<PictureFile> pictures(2);
    pictures[0].name = "ImageF/www 1.bmp";
    pictures[1].name = "www_2.bmp";
    Content content = read_content(input, pictures);
    check(content, pictures.size());
    if (read_content(input, pictures) != content)
        std::abort();
}

} // namespace varitask::fuzz::read_content_target
