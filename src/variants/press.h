#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"
#include "tasks/press_request.h"
#include "variants/series_sink.h"
#include "variants/variant.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varitask {

/// The texts of block files by their path (windows-1251 both).
using BlockTexts = std::map<std::string, std::string>;

/// One variant built in memory from the project tables of `s` (block_count, block_paths,
/// block_selection) and the task flags: the attempt loop, the answers and options of every task,
/// every draw from `draws`. The variant is numbered s.nom_file; `no_options` and `answers_apart`
/// are "Без вариантов ответов" and the answers in kro_otv.html. The engine values of `s` move on
/// as the build does. Refused, naming the block file and the task, for a task that cannot be read
/// or accepted. Draws on a recording canvas; writes nothing. With `blocks`, the block files are
/// taken from there (as read once for the press) instead of from the disk.
Variant build_variant(ProgramState &s, RandomStream &draws, const std::filesystem::path &workdir,
                      bool no_options, bool answers_apart, const std::string &date,
                      const BlockTexts *blocks = nullptr);

/// Variant `number` of the request, built from its own stream (the series seed and the number)
/// on a state of its own: the same whether it is built in a series of any length, alone, or on
/// any thread. Its pictures are numbered from 1 (see Variant::pictures_counted).
Variant build_variant(const PressRequest &request, std::uint64_t series_seed, int number,
                      const std::filesystem::path &workdir, const BlockTexts *blocks = nullptr);

/// Every block file of the request, read once (windows-1251; UTF-8 files converted): a press reads
/// its blocks at its start, so every variant of it is built from the same blocks. Refused, naming
/// the file, when one cannot be read.
BlockTexts read_blocks(const PressRequest &request);

/// The engine state of a press: the request's project tables, everything else as at start-up.
ProgramState press_state(const PressRequest &request);

/// Moves the numbered pictures of a variant built on its own (www 1.bmp ...) behind `base`
/// pictures already written: names and image tags follow.
void renumber_pictures(Variant &v, double base);

/// The HTML documents of a press: kroN.html with its pictures, and kro_otv.html when the answers
/// go apart. Each variant's files are written under temporary names and put in place as soon as
/// every one of them is written, so the variants written before a refusal stay whole.
class HtmlDocuments final : public SeriesSink {
public:
    /// `canvas` draws the pictures' files; `answers_so_far` is kro_otv.html as an earlier press of
    /// the same project left it (empty: the first variant with the answers apart starts it anew).
    HtmlDocuments(std::filesystem::path workdir, Canvas &canvas, std::string answers_so_far = {});

    /// Writes the variant's documents and the pictures they show. A picture no document of the
    /// variant shows (www_1.bmp, the whole canvas of the last drawing) is only the last drawing
    /// of the press: it is written once, when the press ends (also when it is refused or stopped).
    void add(const Variant &v) override;
    void complete() override;
    std::vector<std::filesystem::path> commit() override { return {}; }
    ~HtmlDocuments() override;

    /// Every file put in place since the last take, in order (a long series is not listed in
    /// memory).
    std::vector<std::filesystem::path> take_written() { return std::exchange(written_, {}); }
    /// kro_otv.html as written last.
    const std::string &answers_document() const { return answers_; }

    /// Takes the answers of a variant an earlier press wrote into kro_otv.html (the answers
    /// apart), so that the file written next holds them again; writes nothing.
    void keep_answers(const Variant &v);

private:
    std::filesystem::path workdir_;
    Canvas &canvas_;
    void write_last_drawings();

    std::string answers_;
    std::vector<std::filesystem::path> written_;
    std::vector<PictureFile> last_drawings_; ///< the pictures no document shows, as drawn last
};

/// True when a document cell of the variant shows the picture (names it in an image tag).
bool shown_in_documents(const Variant &v, const std::string &picture_name);

/// What a press did.
struct PressOutcome {
    int variants_written = 0;
    int variants_asked = 0;                      ///< the request's count
    std::uint64_t seed = 0;                      ///< the series seed, given or drawn from the clock
    double pictures_counted = 0;                 ///< formula pictures numbered by the variants handed on
    std::vector<std::filesystem::path> written;  ///< the HTML documents and pictures, in order
    std::vector<std::filesystem::path> exported; ///< the files the sinks put in place at the end
    std::vector<std::string> warnings;           ///< for the teacher (stderr, the status bar)
    int stale_removed = 0;                       ///< temporary files an interrupted press had left, removed
    bool interrupted = false;                    ///< stopped on request after variants_written variants
    std::string refusal; ///< empty when every variant was written; else why the press stopped
    Variant last;        ///< the last variant handed on (its keys go to the window's answer_keys)
};

/// Called after each variant has gone to every sink, in series order.
using PressProgress = std::function<void(const Variant &v, int done, int total)>;

/// Makes a picture surface for a thread that draws the pictures' files ahead of the writers.
using CanvasMaker = std::function<std::unique_ptr<Canvas>()>;

/// What a press's caller may hand it besides the request.
struct PressHooks {
    PressProgress progress; ///< after each variant has gone to every sink
    /// With it, the threads that build the variants also draw their pictures' files
    /// (PictureFile::bytes), each on a surface of its own.
    CanvasMaker pictures;
    /// Set (from a signal handler, another thread) to stop the press after the variant being
    /// handed on: the sinks are then neither completed nor committed.
    const std::atomic<bool> *stop = nullptr;
    /// Variants of the series an earlier press handed on (numbers `earlier_from` up to
    /// request.first - 1; none when it is 0): built again from the series seed and handed,
    /// before the new ones, to `earlier_sinks` only, so that a file of the whole series (the
    /// PDF, the key) holds every variant again. `earlier` sees each one first: it numbers its
    /// pictures as they were and may refuse one that is not what was handed on before.
    int earlier_from = 0;
    std::vector<SeriesSink *> earlier_sinks;
    std::function<void(Variant &v)> earlier;
};

/// The press: the request's variants built on a pool of threads (a bounded number in flight)
/// and handed to every sink in series order, their pictures numbered in that order. A refusal
/// (a task that cannot be built, a sink that cannot write) stops the press: the variants handed
/// on before stay as the sinks wrote them, and the sinks are neither completed nor committed
/// (dropping them removes what they hold). When every variant is handed on, every sink is
/// completed, then every sink committed. The working folder is locked for the press (FolderLock),
/// and the temporary files a killed press left there are removed first.
PressOutcome press_series(const PressRequest &request, const std::filesystem::path &workdir,
                          const std::vector<SeriesSink *> &sinks, const PressHooks &hooks = {});

} // namespace varitask
