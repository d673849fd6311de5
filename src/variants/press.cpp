#include "variants/press.h"

#include "core/number.h"
#include "core/refused.h"

namespace varitask {

PressResult press_command3(ProgramState &s, Services &services, const PressHooks &hooks) {
    PressResult result;
    for (;;) {
        ProgramState work = s;
        work.form.Command3.enabled = false;
        work.form.busy = true;
        try {
            Variant v = build_variant(work, services);
            std::vector<std::filesystem::path> files = write_variant(v, work, services);
            result.written.insert(result.written.end(), files.begin(), files.end());
            work.form.Command3.enabled = true;
            work.form.busy = false;
            s = std::move(work);
            ++result.variants_written;
            // The bar shows this variant before the caller repaints.
            if (s.form.Check4.ticked) {
                double series = text_to_number(s.form.Text5.caption);
                double written = text_to_number(s.form.Text3.caption);
                if (series >= written && series > 0)
                    s.form.shape7_width = static_cast<int>(s.form.shape6_width * written / series);
            }
            if (hooks.after_variant)
                hooks.after_variant(s, v);
            if (hooks.keep_variants)
                result.variants.push_back(std::move(v));
        } catch (const Refused &refused) {
            result.refusal = refused.what();
            return result;
        }
        if (!s.form.Check4.ticked || !(text_to_number(s.form.Text5.caption) > text_to_number(s.form.Text3.caption)))
            return result;
    }
}

} // namespace varitask
