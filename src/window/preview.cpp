#include "window/preview.h"

#include "core/files.h"
#include "core/refused.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "tasks/preview.h"
#include "variants/preview_answer.h"

#include <optional>

namespace varitask {
namespace {

/// The answer line of the task the preview shows, from its record as the builder reads it; empty
/// when the builder could not read the record (the preview reads records more leniently).
std::string answer_line(const ProgramState &s) {
    try {
        FieldReader reader(fs_path(s.block_paths[static_cast<int>(s.block_count)]), FieldMode::block);
        read_block_header(reader);
        TaskRecord record = read_builder_record(reader, static_cast<int>(s.n_vop));
        return preview_answer(s, record);
    } catch (const Refused &) {
        return {};
    }
}

void show_step(WindowState &s, Services &services, RandomStream &draws, PreviewStep step) {
    std::optional<PreviewPage> page = preview_step(s.engine, services, draws, step);
    if (!page)
        return;
    s.form.html = page->document;
    s.form.preview_answer = answer_line(s.engine);
    s.form.Command1.enabled = page->back;
    s.form.Command2.enabled = page->on;
}

} // namespace

void preview_next(WindowState &s, Services &services, RandomStream &draws) {
    show_step(s, services, draws, PreviewStep::next);
}

void preview_previous(WindowState &s, Services &services, RandomStream &draws) {
    show_step(s, services, draws, PreviewStep::previous);
}

} // namespace varitask
