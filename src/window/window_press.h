#pragma once

#include "core/services.h"
#include "tasks/press_request.h"
#include "variants/html_documents.h"
#include "variants/press.h"
#include "variants/series_sink.h"
#include "window/window_state.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// What the window's controls ask of a press: the project, Text6's date, Check5 and Check6, the
/// first number nom_file, the formula pictures numbered so far. Command3 writes one variant, or
/// with Check4 ticked a series until Text3 reaches Text5; an export (`whole_series`) holds the
/// series the extra panel asks for (Text5 with Check4 ticked), or one variant.
PressRequest window_press_request(const WindowState &s, bool whole_series);

/// One variant of the press written: Text3 counts it, nom_file follows, the bar of a series moves,
/// answer_keys hold its keys (1-based by task), the picture counter moves past its pictures, and
/// the answers document, when the answers go apart, is open.
void variant_written(WindowState &s, double pictures_counted, const std::vector<std::string> &keys,
                     bool answers_apart);

/// How the window presses, besides what its controls say.
struct WindowPress {
    bool whole_series = false;         ///< an export: the series the extra panel asks for
    std::vector<SeriesSink *> exports; ///< fed each variant after its HTML documents
    PressProgress progress;            ///< after each variant is committed to the state
    std::optional<std::uint64_t> seed; ///< none: from the clock
    int jobs = 0;
    CanvasMaker pictures;                    ///< surfaces to draw the pictures' files ahead on
    const std::atomic<bool> *stop = nullptr; ///< see PressHooks
    /// Called with the press's hooks and its documents before the press starts (a continued
    /// series hands its earlier variants on to the files of the whole series); may refuse.
    std::function<void(PressHooks &hooks, HtmlDocuments &html)> before;
};

/// Command3 (and the window's exports): the press the controls of `s` ask for (see
/// window_press_request), its HTML documents written into the working folder of `services`
/// with its canvas. Each variant handed on is committed to `s` as it is written (Text3, nom_file,
/// the bar, answer_keys, n_pic, the answers document), so a refusal keeps the variants before it.
PressOutcome press_command3(WindowState &s, Services &services, const WindowPress &how = {});

} // namespace varitask
