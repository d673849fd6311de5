/*
 * Writes one variant's pictures, its kroN.html and, when the answers go apart, kro_otv.html. They
 * are first written under temporary names and moved into place together at the end, so an
 * exception while writing leaves the old files as they were. s.answers_document carries the
 * answers text from one call to the next.
 */
#include "variants/press.h"

#include "core/canvas.h"
#include "core/files.h"
#include "core/refused.h"
#include "variants/documents.h"

#include <utility>

namespace varitask {
namespace {

/// Files written under temporary names; removed unless they are put in place.
class PendingFiles {
public:
    // After commit() the list is empty and nothing is removed. If a move throws, the temporaries
    // still there are removed; the error_code form keeps remove() from throwing in a destructor.
    ~PendingFiles() {
        for (const auto &[temporary, path] : files_)
            std::filesystem::remove(temporary, ignored_);
    }

    void add(const std::filesystem::path &path, std::string_view content) {
        files_.emplace_back(write_beside(path, content), path);
    }

    /// Every file in place, in the order written.
    std::vector<std::filesystem::path> commit() {
        std::vector<std::filesystem::path> written;
        for (const auto &[temporary, path] : files_) {
            move_into_place(temporary, path);
            written.push_back(path);
        }
        files_.clear();
        return written;
    }

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> files_;
    std::error_code ignored_;
};

} // namespace

std::vector<std::filesystem::path> write_variant(const Variant &v, ProgramState &s, Services &services) {
    PendingFiles files;
    // Pictures first: a document is put in place only after what it shows.
    for (const PictureFile &picture : v.pictures) {
        std::filesystem::path path = services.workdir / fs_path(picture.name);
        std::string bytes;
        if (services.canvas != nullptr) {
            replay(picture.drawing, *services.canvas);
            bytes = services.canvas->bmp_bytes(picture.width, picture.height);
        }
        files.add(path, bytes);
    }
    files.add(services.workdir / ("kro" + v.number_text + ".html"), document_text(variant_document(v)));
    std::string answers;
    if (v.answers_separate) {
        answers = (v.new_answers_document ? std::string() : s.answers_document) + document_text(answers_part(v));
        files.add(services.workdir / "kro_otv.html", answers);
    }
    std::vector<std::filesystem::path> written = files.commit();
    // Kept only once commit() has returned, so a failed write does not put answers into the state
    // that kro_otv.html lacks.
    if (v.answers_separate)
        s.answers_document = std::move(answers);
    return written;
}

} // namespace varitask
