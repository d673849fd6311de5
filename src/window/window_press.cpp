#include "window/window_press.h"

#include "core/number.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "tasks/project_tables.h"
#include "variants/html_documents.h"

#include <algorithm>
#include <cmath>

namespace varitask {
// Collects the request without changing the state; seed and jobs are filled in later by
// press_command3.
PressRequest window_press_request(const WindowState &s, bool whole_series) {
    const Form1Controls &f = s.form;
    PressRequest r;
    r.blocks = project_blocks(s.engine);
    r.date = f.Text6.caption;
    r.no_options = f.Check5.ticked;
    r.answers_apart = f.Check6.ticked;
    r.first = static_cast<int>(s.engine.nom_file);
    r.picture_base = s.engine.n_pic;
    double series = text_to_number(f.Text5.caption);
    double written = text_to_number(f.Text3.caption);
    double count = 1;
    // With Text5 at 30 and Text3 at 12, an export asks for 30 variants and Command3 for the
    // remaining 18.
    if (f.Check4.ticked)
        count = whole_series ? series : series - written;
    // A finished series, an empty one or a value that is not finite still gives one variant. The
    // cap of a million keeps the conversion to int in range, and fractions are cut, so 2.7 gives
    // 2.
    r.count = std::isfinite(count) && count >= 1 ? static_cast<int>(std::min(count, 1e6)) : 1;
    return r;
}

void variant_written(WindowState &s, double pictures_counted, const std::vector<std::string> &keys,
                     bool answers_apart) {
    Form1Controls &f = s.form;
    ProgramState &e = s.engine;
    // The count lives in Text3: "4" becomes "5" and nom_file becomes 6, the number of the next
    // variant.
    double written = text_to_number(f.Text3.caption) + 1;
    f.Text3.caption = plain_number(written);
    e.nom_file = written + 1;
    e.n_pic += pictures_counted;
    // Old keys are wiped first, since this variant may have fewer tasks. Slot 0 stays empty, and
    // keys beyond the array's end are dropped.
    e.answer_keys.fill("");
    for (std::size_t k = 0; k < keys.size() && k + 1 < e.answer_keys.size(); ++k)
        e.answer_keys[k + 1] = keys[k];
    if (answers_apart)
        s.kl_vhoda = 1;
    // The bar shows this variant before the window repaints.
    if (f.Check4.ticked) {
        double series = text_to_number(f.Text5.caption);
        // Past the end of the series the bar stays put, so the fill is never wider than its
        // background. With a width of 4215, 3 variants of 12 give 1053.
        if (series >= written && series > 0)
            f.shape7_width = static_cast<int>(f.shape6_width * written / series);
    }
}

PressOutcome press_command3(WindowState &s, Services &services, const WindowPress &how) {
    PressRequest request = window_press_request(s, how.whole_series);
    request.seed = how.seed;
    request.jobs = how.jobs;
    if (services.canvas == nullptr) {
        PressOutcome none;
        none.refusal = "the variants' formula pictures cannot be drawn: there is no picture surface";
        return none;
    }
    HtmlDocuments html(services.workdir, *services.canvas,
                       s.kl_vhoda == 1 ? s.answers_document : std::string());
    std::vector<SeriesSink *> sinks{&html};
    sinks.insert(sinks.end(), how.exports.begin(), how.exports.end());
    auto handed_on = [&](const Variant &v, int done, int total) {
        std::vector<std::string> keys;
        for (const VariantTask &t : v.tasks)
            keys.push_back(t.key);
        variant_written(s, v.pictures_counted, keys, v.answers_separate);
        if (v.answers_separate)
            s.answers_document = html.answers_document();
        if (how.progress)
            how.progress(v, done, total);
    };
    PressHooks hooks;
    hooks.progress = handed_on;
    hooks.pictures = how.pictures;
    hooks.stop = how.stop;
    if (how.before) {
        try {
            how.before(hooks, html);
        } catch (const Refused &refused) {
            PressOutcome none;
            none.refusal = refused.what();
            return none;
        }
    }
    PressOutcome outcome = press_series(request, services.workdir, sinks, hooks);
    outcome.written = html.take_written();
    return outcome;
}

} // namespace varitask
