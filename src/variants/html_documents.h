#pragma once

#include "core/canvas.h"
#include "core/pending_file.h"
#include "variants/series_sink.h"
#include "variants/variant.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace varitask {

/// Moves the numbered pictures of a variant built on its own (www 1.bmp ...) behind `base`
/// pictures already written: names and image tags follow.
void renumber_pictures(Variant &v, double base);

/// The HTML documents of a press: kroN.html with its pictures, and kro_otv.html when the answers
/// go apart. Each variant's files are written under temporary names and put in place as soon as
/// every one of them is written, so the variants written before a refusal stay whole. The texts
/// are made in the caller's thread; after write_on_own_thread() the files are written and put in
/// place on a thread of their own, variant after variant in the order added (FilesInOrder):
/// behind() says how many are not in place yet, settle() waits for them, and a failure refuses
/// the next add().
class HtmlDocuments final : public SeriesSink {
public:
    /// `canvas` draws the pictures' files; `answers_so_far` is kro_otv.html as an earlier press of
    /// the same project left it (empty: the first variant with the answers apart starts it anew).
    HtmlDocuments(std::filesystem::path workdir, Canvas &canvas, std::string answers_so_far = {});

    /// Writes the variant's documents and the pictures they show. A picture no document of the
    /// variant shows (www_1.bmp, the whole canvas of the last drawing) is only the last drawing
    /// of the press: it is written once, when the press ends (also when it is refused or stopped).
    /// The files of the variants added from now on are written and put in place on a thread of
    /// their own, while the caller goes on (the command line: it reports each variant once its
    /// files are in place).
    void write_on_own_thread() { files_.own_thread(); }

    /// Refused, naming the file, when the variant's files, or those of a variant added before,
    /// cannot be written.
    void add(const Variant &v) override;
    void complete() override;
    std::size_t behind() const override { return files_.behind(); }
    void settle() override { files_.settle(); }
    std::vector<std::filesystem::path> commit() override { return {}; }
    ~HtmlDocuments() override;
    HtmlDocuments(const HtmlDocuments &) = delete;
    HtmlDocuments &operator=(const HtmlDocuments &) = delete;

    /// Every file put in place since the last take, in order (a long series is not listed in
    /// memory).
    std::vector<std::filesystem::path> take_written();
    /// kro_otv.html as written last.
    std::string answers_document() const;

    /// Takes the answers of a variant an earlier press wrote into kro_otv.html (the answers
    /// apart), so that the file written next holds them again; writes nothing.
    void keep_answers(const Variant &v);

private:
    std::filesystem::path workdir_;
    Canvas &canvas_;
    void write_last_drawings();

    std::string answers_;                        ///< kro_otv.html with the answers of every variant added
    std::vector<std::filesystem::path> written_; ///< the last drawings put in place
    std::vector<PictureFile> last_drawings_;     ///< the pictures no document shows, as drawn last
    mutable std::mutex placed_mutex_;
    std::string placed_answers_; ///< kro_otv.html as put in place last (by the files' thread)
    FilesInOrder files_;         ///< last: its thread goes before what it writes into
};

/// True when a document cell of the variant shows the picture (names it in an image tag).
bool shown_in_documents(const Variant &v, const std::string &picture_name);

/// The numbered pictures in ImageF: "www 3.bmp".
bool is_numbered_picture(const std::string &name);

/// The largest N of the pictures "www N.bmp" in a folder (0 when there is none).
double last_picture_number(const std::filesystem::path &folder);

} // namespace varitask
