#include "variants/html_documents.h"

#include "core/canvas.h"
#include "core/files.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "variants/documents.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace varitask {
namespace {

/// The name a numbered picture has when its variant is built on its own, and in the series.
const std::string numbered_prefix = "ImageF/www";

/// The text with every numbered picture name ("ImageF/www 3.bmp") moved behind `base`.
std::string renumbered(const std::string &text, double base) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(numbered_prefix, from)) != std::string::npos;) {
        std::size_t number_at = at + numbered_prefix.size();
        std::size_t end = text.find(".bmp", number_at);
        std::string number = end == std::string::npos ? "" : text.substr(number_at, end - number_at);
        bool numeric = !number.empty() && number.find_first_not_of(" -0123456789") == std::string::npos;
        out.append(text, from, number_at - from);
        if (numeric) {
            out += num_to_text(text_to_number(number) + base);
            from = end;
        } else {
            from = number_at;
        }
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

bool is_numbered_picture(const std::string &name) {
    return name.rfind("www", 0) == 0 && name.size() > 7 && name.compare(name.size() - 4, 4, ".bmp") == 0;
}

double last_picture_number(const std::filesystem::path &folder) {
    double last = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (is_numbered_picture(name)) {
            std::string number = name.substr(3, name.size() - 7);
            if (!number.empty() && number.find_first_not_of(" 0123456789") == std::string::npos)
                last = std::max(last, text_to_number(number));
        }
    }
    return last;
}

void renumber_pictures(Variant &v, double base) {
    if (base == 0)
        return;
    for (PictureFile &p : v.pictures)
        p.name = renumbered(p.name, base);
    for (VariantTask &t : v.tasks) {
        t.question = renumbered(t.question, base);
        t.expression = renumbered(t.expression, base);
        for (std::string &o : t.options)
            o = renumbered(o, base);
        t.key = renumbered(t.key, base);
    }
}

HtmlDocuments::HtmlDocuments(std::filesystem::path workdir, Canvas &canvas, std::string answers_so_far)
    : workdir_(std::move(workdir)), canvas_(canvas), answers_(std::move(answers_so_far)),
      placed_answers_(answers_) {}

bool shown_in_documents(const Variant &v, const std::string &picture_name) {
    const std::string tagged = "'" + picture_name + "'";
    for (const VariantTask &t : v.tasks) {
        if (t.question.find(tagged) != std::string::npos || t.expression.find(tagged) != std::string::npos ||
            t.key.find(tagged) != std::string::npos)
            return true;
        for (const std::string &o : t.options)
            if (o.find(tagged) != std::string::npos)
                return true;
    }
    return false;
}

HtmlDocuments::~HtmlDocuments() {
    // What was added goes in place first; a press refused or stopped still leaves its last
    // drawing, as one that ends does.
    try {
        files_.settle();
    } catch (const Refused &) {
    }
    try {
        write_last_drawings();
    } catch (const Refused &) {
    }
}

void HtmlDocuments::complete() {
    files_.settle();
    write_last_drawings();
}

std::vector<std::filesystem::path> HtmlDocuments::take_written() {
    std::vector<std::filesystem::path> files = files_.take_placed();
    files.insert(files.end(), written_.begin(), written_.end());
    written_.clear();
    return files;
}

std::string HtmlDocuments::answers_document() const {
    std::lock_guard lock(placed_mutex_);
    return placed_answers_;
}

void HtmlDocuments::write_last_drawings() {
    PendingFiles files;
    for (const PictureFile &picture : last_drawings_) {
        replay(picture.drawing, canvas_);
        files.add(workdir_ / fs_path(picture.name), canvas_.bmp_bytes(picture.width, picture.height));
    }
    last_drawings_.clear();
    std::vector<std::filesystem::path> written = files.commit();
    written_.insert(written_.end(), written.begin(), written.end());
}

void HtmlDocuments::keep_answers(const Variant &v) {
    if (v.answers_separate)
        answers_ += document_text(answers_part(v));
}

namespace {

/// One file of a variant as the documents hand it on: written ahead by a builder, or its bytes.
struct VariantFile {
    std::filesystem::path file;
    std::shared_ptr<PendingFile> written;
    std::string bytes;
};

} // namespace

void HtmlDocuments::add(const Variant &v) {
    auto files = std::make_shared<std::vector<VariantFile>>();
    // Pictures first: a document is put in place only after what it shows.
    for (const PictureFile &picture : v.pictures) {
        if (!shown_in_documents(v, picture.name)) {
            auto same = std::find_if(last_drawings_.begin(), last_drawings_.end(),
                                     [&](const PictureFile &p) { return p.name == picture.name; });
            if (same != last_drawings_.end())
                *same = picture;
            else
                last_drawings_.push_back(picture);
            continue;
        }
        const std::filesystem::path file = workdir_ / fs_path(picture.name);
        if (picture.file && picture.file->target().parent_path() == file.parent_path()) {
            files->push_back({file, picture.file, {}});
            continue;
        }
        if (!picture.bytes.empty()) {
            files->push_back({file, nullptr, picture.bytes});
            continue;
        }
        replay(picture.drawing, canvas_);
        files->push_back({file, nullptr, canvas_.bmp_bytes(picture.width, picture.height)});
    }
    files->push_back(
        {workdir_ / ("kro" + v.number_text + ".html"), nullptr, document_text(variant_document(v))});
    std::string answers;
    if (v.answers_separate) {
        answers = answers_ + document_text(answers_part(v));
        files->push_back({workdir_ / "kro_otv.html", nullptr, answers});
    }
    bool with_answers = v.answers_separate;
    files_.hand([this, files, with_answers] {
        PendingFiles pending;
        for (VariantFile &f : *files) {
            if (f.written)
                pending.add_written(f.written, f.file);
            else
                pending.add(f.file, f.bytes);
        }
        std::vector<std::filesystem::path> placed = pending.commit();
        if (with_answers) {
            std::lock_guard lock(placed_mutex_);
            placed_answers_ = std::move(files->back().bytes);
        }
        return placed;
    });
    if (v.answers_separate)
        answers_ = std::move(answers);
}

} // namespace varitask
