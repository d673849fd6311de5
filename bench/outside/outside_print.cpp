#include "outside_print.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdio>
#include <stdexcept>

namespace outside {
namespace {

/// Runs a command, returns what it printed; refused when it fails.
std::string run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        throw std::runtime_error("cannot run " + command);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    if (pclose(p) != 0)
        throw std::runtime_error("failed: " + command);
    return out;
}

Pt rect_of(const nlohmann::json &j) {
    return {j[0], j[1], j[2], j[3]};
}

std::string quoted(const std::filesystem::path &p) {
    return "'" + p.string() + "'";
}

} // namespace

struct PrintedClass::Pdf {
    std::unique_ptr<poppler::document> doc;
};

PrintedClass::PrintedClass(const std::filesystem::path &cli, const std::filesystem::path &data,
                           const std::filesystem::path &dir, int variants)
    : doc_(std::make_unique<Pdf>()) {
    std::filesystem::create_directories(dir);
    store_ = dir / "class.vtseries";
    pdf_ = dir / "class.pdf";
    std::filesystem::remove(store_);
    std::string tasks;
    for (int t = 1; t <= 15; ++t)
        tasks += (t > 1 ? "," : "") + std::to_string(t);
    run(quoted(cli) + " build --block " + quoted(data / "blocks" / "kvadratnye.zbk") + " --tasks " + tasks +
        " --variants " + std::to_string(variants) + " --seed 26 --date 03.01.2027 --jobs 2 --pdf " +
        quoted(pdf_) + " --sheets --series " + quoted(store_) + " --workdir " + quoted(dir / "work") +
        " 2>/dev/null");
    const nlohmann::json layout =
        nlohmann::json::parse(run(quoted(cli) + " sheets layout " + quoted(store_)));
    series_ = layout["series"];
    width_pt_ = layout["page_size_pt"][0];
    height_pt_ = layout["page_size_pt"][1];
    for (const nlohmann::json &s : layout["sheets"]) {
        PrintedSheet p;
        p.variant = s["variant"];
        p.pdf_page = s["pdf_page"];
        for (int i = 0; i < 4; ++i)
            p.corner_marks[static_cast<std::size_t>(i)] = rect_of(s["corner_marks_pt"][i]);
        p.qr = rect_of(s["qr_pt"]);
        for (const nlohmann::json &b : s["boxes"])
            p.boxes.push_back({b["task"], b["option"], rect_of(b["rect_pt"])});
        for (const nlohmann::json &b : s["pupil_boxes"])
            p.pupil_boxes.push_back(
                {b["column"].get<int>() * 10 + b["digit"].get<int>(), rect_of(b["rect_pt"])});
        for (const nlohmann::json &w : s["write_in"])
            p.write_in.push_back({w["task"], rect_of(w["rect_pt"])});
        for (auto &[task, boxes] : s["key"].items())
            p.key[std::stoi(task)] = boxes.get<std::vector<std::string>>();
        sheets_.push_back(std::move(p));
    }
    doc_->doc.reset(poppler::document::load_from_file(pdf_.string()));
    if (!doc_->doc)
        throw std::runtime_error("poppler cannot open " + pdf_.string());
}

PrintedClass::~PrintedClass() = default;

cv::Mat PrintedClass::page(int variant, double dpi) const {
    const auto key = std::make_pair(variant, static_cast<int>(dpi * 10));
    auto it = pages_.find(key);
    if (it != pages_.end())
        return it->second.clone();
    const PrintedSheet &s = sheets_.at(static_cast<std::size_t>(variant - 1));
    std::unique_ptr<poppler::page> page(doc_->doc->create_page(s.pdf_page - 1));
    poppler::page_renderer r;
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    r.set_image_format(poppler::image::format_gray8);
    poppler::image img = r.render_page(page.get(), dpi, dpi);
    cv::Mat grey(img.height(), img.width(), CV_8UC1, img.data(),
                 static_cast<std::size_t>(img.bytes_per_row()));
    cv::Mat bgr;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    pages_[key] = bgr;
    return bgr.clone();
}

} // namespace outside
