/*
 * Steps the task preview; both directions share show_step, which copies the resulting page into
 * the window's model.
 */
#include "window/preview.h"

#include "tasks/preview.h"
#include "variants/preview_answer.h"

#include <optional>

namespace varitask {
namespace {

void show_step(WindowState &s, Services &services, RandomStream &draws, PreviewStep step) {
    std::optional<PreviewPage> page = preview_step(s.engine, services, draws, step);
    // Without a page the view, the answer and both buttons keep what they showed.
    if (!page)
        return;
    s.form.html = page->document;
    // Reads the engine as the step left it, so it has to follow preview_step.
    s.form.preview_answer = preview_answer(s.engine);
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
