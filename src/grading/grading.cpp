// Grading: scans in, page by page into the store, grades and tables out of it.
#include "grading/grading.h"

#include "core/files.h"
#include "core/refused.h"
#include "grading/recognise.h"
#include "sheets/box_name.h"
#include "sheets/sheet_code.h"
#include "sheets/sheet_rows.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace varitask {
namespace {

/// A fixed number of threads that run the work given them in turn.
class WorkQueue {
public:
    explicit WorkQueue(int threads) {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    ~WorkQueue() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            closing_ = true;
        }
        ready_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }
    int size() const { return static_cast<int>(threads_.size()); }
    template <class T> std::future<T> run(std::function<T()> job) {
        auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
        std::future<T> result = task->get_future();
        {
            std::lock_guard<std::mutex> hold(lock_);
            queue_.push_back([task] { (*task)(); });
        }
        ready_.notify_one();
        return result;
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> hold(lock_);
                ready_.wait(hold, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job();
        }
    }
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool closing_ = false;
};

/// Any stored sheet: every sheet of a series has its marks and code in the same place.
SheetLayout frame_layout(const SeriesStore &store) {
    std::optional<int> variant = store.first_sheet();
    if (!variant)
        throw Refused("the series store " + shown(store.file()) +
                      " holds no answer sheets (build the series with "
                      "--sheets)");
    std::optional<SheetLayout> s = store.sheet_layout(*variant, 1);
    if (!s)
        throw Refused("the series store " + shown(store.file()) + " holds no answer sheets");
    return *s;
}

} // namespace

SeriesStore::PageReading read_sheet(const SeriesStore &store, const std::string &series,
                                    const SheetLayout &frame_of, const ScanPage &page,
                                    SheetFrame *frame_out) {
    return read_sheet([&](int variant, int page) { return store.sheet_layout(variant, page); }, series,
                      frame_of, page, frame_out);
}

SeriesStore::PageReading read_sheet(const SheetLookup &sheets, const std::string &series,
                                    const SheetLayout &frame_of, const ScanPage &page, SheetFrame *frame_out,
                                    int assigned) {
    SheetFrame frame = locate_sheet(page.grey, page.dpi, frame_of, false);
    std::optional<SheetCode> code;
    if (frame.payload.empty()) {
        // The second code, else the teacher's word for it.
        std::optional<CodeBitsRead> second;
        if (frame_of.code_boxes.size() == code_bit_count)
            second = read_code_bits(read_code_boxes(page.grey, frame, frame_of.code_boxes), series);
        if (second && assigned != 0 && second->variant != assigned)
            throw Refused("is the sheet of variant " + std::to_string(second->variant) +
                          " by its second code, not of variant " + std::to_string(assigned) +
                          " it was assigned");
        if (second) {
            code = SheetCode{series, second->variant, second->page};
            frame.identified_by = "second code";
        } else if (assigned != 0) {
            code = SheetCode{series, assigned, 1};
            frame.identified_by = "assigned";
        } else {
            throw Unidentified(std::string("has a QR code that cannot be read") +
                               (frame_of.code_boxes.empty() ? "" : ", nor its second code"));
        }
    } else {
        code = parse_sheet_payload(frame.payload);
        if (!code)
            throw Refused("has a QR code that is not of an answer sheet (\"" + frame.payload + "\")");
        if (code->series != series)
            throw Refused("is a sheet of series " + code->series + ", not of the series " + series +
                          " of this store");
        if (assigned != 0 && code->variant != assigned)
            throw Refused("is the sheet of variant " + std::to_string(code->variant) +
                          " by its code, not of variant " + std::to_string(assigned) + " it was assigned");
    }
    std::optional<SheetLayout> layout = sheets(code->variant, code->page);
    if (!layout)
        throw Refused("is the sheet of variant " + std::to_string(code->variant) +
                      ", which the store does not hold");

    if (frame_out != nullptr)
        *frame_out = frame;
    SeriesStore::PageReading r;
    r.page = page.page;
    r.variant = code->variant;
    r.sheet_page = code->page;
    r.rotation = frame.rotation;
    r.identified_by = frame.identified_by;
    std::vector<BoxMeasure> measures;
    std::vector<BoxRow> rows;
    std::vector<bool> pupils; // the pupil's answers, not the teacher's verdicts nor the number
    for (const SheetBox &b : layout->boxes) {
        pupils.push_back(!is_verdict_box(b.option));
        measures.push_back(measure_box(page.grey, frame, b.rect, !is_verdict_box(b.option)));
        r.boxes.push_back({std::to_string(b.task), b.option, 0, ""});
        // A position of an ordered key asks one answer; a task asks as many as its key has (the
        // teacher's верно / неверно one).
        auto key = layout->key.find(b.task);
        const int asks = key == layout->key.end()   ? 0
                         : is_ordered_box(b.option) ? 1
                                                    : static_cast<int>(key->second.size());
        rows.push_back({box_row_code(b), asks});
    }
    for (const PupilBox &b : layout->pupil_boxes) {
        measures.push_back(measure_box(page.grey, frame, b.rect, true));
        r.boxes.push_back({"pupil", BoxName::pupil_box(b.column, b.digit).text(), 0, ""});
        rows.push_back({pupil_row_code(b), 1});
    }
    const bool thresholded = one_bit_page(page.grey);
    std::vector<BoxState> states = decide_boxes(measures, rows, thresholded);
    if (thresholded && flag_rows_a_threshold_may_have_lost(measures, rows, pupils, states) > 0)
        r.note = "черно-белый скан: светлый карандаш мог пропасть";
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
        r.boxes[i].darkness = measures[i].darkness;
        r.boxes[i].state = state_name(states[i]);
    }
    return r;
}

void grade_scans(SeriesStore &store, const std::vector<std::filesystem::path> &scans,
                 const std::function<void(const PageOutcome &)> &each, const std::atomic<bool> *stop,
                 int jobs, const Assignments &assignments) {
    prepare_image_readers();
    const SheetLayout frame_of = frame_layout(store);
    const std::string series = store.summary().id;
    store.ensure_grading_tables();
    // The store is asked from one thread at a time, each sheet once.
    std::mutex store_lock;
    std::map<std::pair<int, int>, std::optional<SheetLayout>> known;
    const SheetLookup sheets = [&](int variant, int page) {
        std::lock_guard<std::mutex> hold(store_lock);
        auto at = known.find({variant, page});
        if (at == known.end())
            at = known.emplace(std::make_pair(variant, page), store.sheet_layout(variant, page)).first;
        return at->second;
    };

    // A page on its way: its image, and the reading a worker makes of it (or why it is refused).
    struct Reading {
        SeriesStore::PageReading reading;
        SheetFrame frame;
        std::string refusal;
        bool unidentified = false, assigned = false;
        std::string identified_by;
        std::string hash;         ///< the file's, when a worker took it whole
        std::string file_refusal; ///< why the file, taken whole, is no scan
        std::string page_refusal; ///< why the page cannot be decoded
        bool last = false;        ///< no page of the file is read after this one
    };
    struct Pending {
        std::string name, hash;
        ScanPage page;
        std::future<Reading> reading;
        std::string bytes;    ///< a file a worker decodes itself
        std::size_t file = 0; ///< which file of several pages it is of (0: a single image)
    };
    // A page read on a worker, into its stored form or why it is refused.
    auto read_page = [&sheets, &series, &frame_of](Reading &read, const ScanPage &page, int assigned) {
        try {
            read.reading = read_sheet(sheets, series, frame_of, page, &read.frame, assigned);
            read.assigned = read.frame.identified_by == "assigned";
            read.identified_by = read.frame.identified_by;
        } catch (const Unidentified &e) {
            read.refusal = e.what();
            read.unidentified = true;
        } catch (const Refused &e) {
            read.refusal = e.what();
        }
    };
    std::deque<Pending> pending; // before the workers: they are joined first
    WorkQueue workers(jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    const std::size_t most_waiting = 2 * static_cast<std::size_t>(workers.size());
    auto stopped = [&] { return stop != nullptr && stop->load(); };
    std::size_t files = 0, ended = 0; // files of several pages begun; the last whose pages ended early

    // The oldest page stored and heard of, in scan order.
    auto finish_oldest = [&] {
        Reading read = pending.front().reading.get();
        Pending p = std::move(pending.front());
        pending.pop_front();
        if (stopped() || (p.file != 0 && p.file == ended))
            return;
        if (read.last)
            ended = p.file;
        if (!read.page_refusal.empty()) {
            PageOutcome out{p.name, p.page.page, std::nullopt, read.page_refusal, read.page_refusal};
            out.refusal =
                "the scan " + p.name + " page " + std::to_string(p.page.page) + " " + read.page_refusal;
            each(out);
            return;
        }
        if (!read.file_refusal.empty()) {
            each(
                {p.name, 0, std::nullopt, "the scan " + p.name + " " + read.file_refusal, read.file_refusal});
            return;
        }
        if (!read.hash.empty())
            p.hash = read.hash;
        PageOutcome out{p.name, p.page.page, std::nullopt, "", ""};
        out.unidentified = read.unidentified;
        out.assigned = read.assigned;
        out.identified_by = read.identified_by;
        if (!read.refusal.empty()) {
            out.reason = read.refusal;
            out.refusal = "the scan " + p.name + " page " + std::to_string(p.page.page) + " " + read.refusal;
            each(out);
            return;
        }
        SeriesStore::PageReading &r = read.reading;
        r.file = p.name;
        r.hash = p.hash;
        std::vector<std::string> others = store.graded_elsewhere(r.variant, r.sheet_page, p.hash);
        if (!others.empty())
            r.note = "вариант " + std::to_string(r.variant) + " уже проверен по скану " + others.front() +
                     (r.note.empty() ? "" : "; " + r.note);
        {
            std::lock_guard<std::mutex> hold(store_lock);
            store.put_page(r);
        }
        std::optional<SheetLayout> layout = sheets(r.variant, r.sheet_page);
        const std::map<std::string, std::string> corrections = store.corrections(r.variant);
        out.grade = grade_sheet(r, *layout, corrections);
        out.scan = &p.page;
        out.frame = &read.frame;
        out.layout = &*layout;
        out.reading = &r;
        out.corrections = &corrections;
        each(out);
    };
    auto finish_all = [&] {
        while (!pending.empty())
            finish_oldest();
    };

    for (const std::filesystem::path &scan : scans) {
        if (stopped())
            break;
        const std::string name = shown(scan);
        std::string bytes;
        try {
            bytes = read_scan_bytes(scan);
        } catch (const Refused &e) {
            finish_all();
            each({name, 0, std::nullopt, e.what(), e.what()});
            continue;
        }
        std::error_code ec;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(scan, ec);
        auto assigned_to = [&](int page) {
            auto given = assignments.find({canonical, page});
            return given == assignments.end() ? 0 : given->second;
        };
        const ScanKind kind = scan_kind(bytes);
        if (kind == ScanKind::png || kind == ScanKind::jpeg || kind == ScanKind::bmp) {
            // One image: hashed, decoded and read on a worker, while the next files are.
            while (pending.size() >= most_waiting)
                finish_oldest();
            pending.push_back(Pending{name, "", ScanPage{}, {}, std::move(bytes), 0});
            Pending *p = &pending.back();
            const int assigned = assigned_to(1);
            p->reading = workers.run<Reading>([p, assigned, &read_page] {
                Reading read;
                read.hash = content_hash(p->bytes);
                try {
                    read_scan_pages(p->bytes, [&](ScanPage &page) { p->page = page; });
                } catch (const Refused &e) {
                    read.file_refusal = e.what();
                    return read;
                }
                std::string().swap(p->bytes);
                read_page(read, p->page, assigned);
                return read;
            });
            continue;
        }
        // Several pages (a PDF, a TIFF): opened here, each page decoded and read on a worker.
        const std::string hash = content_hash(bytes);
        std::shared_ptr<const ScanPages> pages;
        try {
            pages = std::make_shared<const ScanPages>(std::make_shared<const std::string>(std::move(bytes)));
        } catch (const Refused &e) {
            finish_all();
            each({name, 0, std::nullopt, "the scan " + name + " " + e.what(), e.what()});
            continue;
        }
        const std::size_t file = ++files;
        for (int i = 0; i < pages->count() && !stopped(); ++i) {
            while (pending.size() >= most_waiting)
                finish_oldest();
            if (ended == file)
                break;
            pending.push_back(Pending{name, hash, ScanPage{}, {}, {}, file});
            Pending *p = &pending.back();
            p->page.page = i + 1;
            const int assigned = assigned_to(i + 1);
            p->reading = workers.run<Reading>([p, pages, i, assigned, &read_page] {
                Reading read;
                try {
                    p->page = pages->page(i);
                } catch (const Refused &e) {
                    read.file_refusal = e.what();
                    return read;
                }
                read.page_refusal = p->page.error;
                read.last = p->page.last;
                if (read.page_refusal.empty())
                    read_page(read, p->page, assigned);
                return read;
            });
        }
    }
    finish_all();
    // Once stopped, what is under way is let finish and not stored.
    while (!pending.empty()) {
        pending.front().reading.wait();
        pending.pop_front();
    }
}

std::vector<StoredSheet> stored_sheets(const SeriesStore &store) {
    std::vector<SeriesStore::PageReading> pages = store.pages();
    // Counted over all pages first, because a page stored before the second scan came has no note
    // of it. Hashes rather than names are counted: the same bytes under two names are one scan.
    std::map<std::pair<int, int>, std::set<std::string>> scans_of; // (variant, sheet page) → hashes
    for (const auto &p : pages)
        scans_of[{p.variant, p.sheet_page}].insert(p.hash);
    std::vector<StoredSheet> sheets;
    for (auto &p : pages) {
        std::optional<SheetLayout> layout = store.sheet_layout(p.variant, p.sheet_page);
        if (!layout)
            continue;
        // A note already stored stays, as it names the other scan.
        if (p.note.empty() && scans_of[{p.variant, p.sheet_page}].size() > 1)
            p.note = "вариант " + std::to_string(p.variant) + " есть в нескольких сканах";
        // Fetched before p is moved from; the grade is then made from the members of s, not from
        // p.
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
