// Grading: scans in, page by page into the store, grades and tables out of it.
#include "grading/grading.h"

#include "core/files.h"
#include "core/refused.h"
#include "grading/recognise.h"
#include "sheets/box_name.h"
#include "sheets/sheet_code.h"
#include "sheets/sheet_rows.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace varitask {
namespace {

/// Any stored sheet: every sheet of a series has its marks and code in the same place.
SheetLayout frame_layout(const SeriesStore &store) {
    std::optional<int> variant = store.first_sheet();
    if (!variant)
        throw Refused("the series store " + shown(store.file()) + " holds no answer sheets (build the series with "
                      "--sheets)");
    std::optional<SheetLayout> s = store.sheet_layout(*variant, 1);
    if (!s)
        throw Refused("the series store " + shown(store.file()) + " holds no answer sheets");
    return *s;
}

} // namespace

SeriesStore::PageReading read_sheet(const SeriesStore &store, const std::string &series, const SheetLayout &frame_of,
                                    const ScanPage &page, SheetFrame *frame_out) {
    SheetFrame frame = locate_sheet(page.grey, page.dpi, frame_of);
    if (frame_out != nullptr)
        *frame_out = frame;
    std::optional<SheetCode> code = parse_sheet_payload(frame.payload);
    if (!code)
        throw Refused("has a QR code that is not of an answer sheet (\"" + frame.payload + "\")");
    if (code->series != series)
        throw Refused("is a sheet of series " + code->series + ", not of the series " + series + " of this store");
    std::optional<SheetLayout> layout = store.sheet_layout(code->variant, code->page);
    if (!layout)
        throw Refused("is the sheet of variant " + std::to_string(code->variant) + ", which the store does not hold");

    SeriesStore::PageReading r;
    r.page = page.page;
    r.variant = code->variant;
    r.sheet_page = code->page;
    r.rotation = frame.rotation;
    std::vector<BoxMeasure> measures;
    std::vector<BoxRow> rows;
    for (const SheetBox &b : layout->boxes) {
        measures.push_back(measure_box(page.grey, frame, b.rect, !is_verdict_box(b.option)));
        r.boxes.push_back({std::to_string(b.task), b.option, 0, ""});
        // A position of an ordered key asks one answer; a task asks as many as its key has (the
        // teacher's верно / неверно one).
        auto key = layout->key.find(b.task);
        const int asks = key == layout->key.end()    ? 0
                         : is_ordered_box(b.option) ? 1
                                                     : static_cast<int>(key->second.size());
        rows.push_back({box_row_code(b), asks});
    }
    for (const PupilBox &b : layout->pupil_boxes) {
        measures.push_back(measure_box(page.grey, frame, b.rect, true));
        r.boxes.push_back({"pupil", BoxName::pupil_box(b.column, b.digit).text(), 0, ""});
        rows.push_back({pupil_row_code(b), 1});
    }
    std::vector<BoxState> states = decide_boxes(measures, rows);
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
        r.boxes[i].darkness = measures[i].darkness;
        r.boxes[i].state = state_name(states[i]);
    }
    return r;
}

void grade_scans(SeriesStore &store, const std::vector<std::filesystem::path> &scans,
                 const std::function<void(const PageOutcome &)> &each, const std::atomic<bool> *stop) {
    const SheetLayout frame_of = frame_layout(store);
    const std::string series = store.summary().id;
    store.ensure_grading_tables();
    for (const std::filesystem::path &scan : scans) {
        if (stop != nullptr && stop->load())
            return;
        const std::string name = shown(scan);
        std::string bytes;
        try {
            bytes = read_scan_bytes(scan);
        } catch (const Refused &e) {
            each({name, 0, std::nullopt, e.what(), e.what()});
            continue;
        }
        const std::string hash = content_hash(bytes);
        try {
            read_scan_pages(bytes, [&](ScanPage &page) {
                if (stop != nullptr && stop->load())
                    throw Refused("");
                PageOutcome out{name, page.page, std::nullopt, "", ""};
                if (!page.error.empty()) {
                    out.reason = page.error;
                    out.refusal = "the scan " + name + " page " + std::to_string(page.page) + " " + page.error;
                    each(out);
                    return;
                }
                SeriesStore::PageReading r;
                SheetFrame frame;
                try {
                    r = read_sheet(store, series, frame_of, page, &frame);
                } catch (const Refused &e) {
                    out.reason = e.what();
                    out.refusal = "the scan " + name + " page " + std::to_string(page.page) + " " + e.what();
                    each(out);
                    return;
                }
                r.file = name;
                r.hash = hash;
                std::vector<std::string> others = store.graded_elsewhere(r.variant, r.sheet_page, hash);
                if (!others.empty())
                    r.note = "вариант " + std::to_string(r.variant) + " уже проверен по скану " + others.front();
                store.put_page(r);
                std::optional<SheetLayout> layout = store.sheet_layout(r.variant, r.sheet_page);
                out.grade = grade_sheet(r, *layout, store.corrections(r.variant));
                out.scan = &page;
                out.frame = &frame;
                out.layout = &*layout;
                out.reading = &r;
                each(out);
            });
        } catch (const Refused &e) {
            if (stop != nullptr && stop->load())
                return;
            each({name, 0, std::nullopt, "the scan " + name + " " + e.what(), e.what()});
        }
    }
}

std::vector<StoredSheet> stored_sheets(const SeriesStore &store) {
    std::vector<SeriesStore::PageReading> pages = store.pages();
    std::map<std::pair<int, int>, std::set<std::string>> scans_of; // (variant, sheet page) → hashes
    for (const auto &p : pages)
        scans_of[{p.variant, p.sheet_page}].insert(p.hash);
    std::vector<StoredSheet> sheets;
    for (auto &p : pages) {
        std::optional<SheetLayout> layout = store.sheet_layout(p.variant, p.sheet_page);
        if (!layout)
            continue;
        if (p.note.empty() && scans_of[{p.variant, p.sheet_page}].size() > 1)
            p.note = "вариант " + std::to_string(p.variant) + " есть в нескольких сканах";
        std::map<std::string, std::string> corrections = store.corrections(p.variant);
        StoredSheet s{std::move(p), std::move(*layout), std::move(corrections), {}};
        s.grade = grade_sheet(s.reading, s.layout, s.corrections);
        sheets.push_back(std::move(s));
    }
    return sheets;
}

std::vector<SheetGrade> stored_grades(const SeriesStore &store) {
    std::vector<SheetGrade> grades;
    for (StoredSheet &s : stored_sheets(store))
        grades.push_back(std::move(s.grade));
    return grades;
}

void store_correction(SeriesStore &store, int variant, const std::string &task, const std::string &value) {
    std::optional<SheetLayout> layout = store.sheet_layout(variant, 1);
    if (!layout)
        throw Refused("the store holds no sheet of variant " + std::to_string(variant));
    check_correction(*layout, task, value);
    store.set_correction(variant, task, value);
}

} // namespace varitask
