#include "sheets/sheet_json.h"

#include <nlohmann/json.hpp>

namespace varitask {
namespace {

nlohmann::json rect_json(const RectPt &r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

RectPt rect_of(const nlohmann::json &j) {
    if (!j.is_array() || j.size() != 4)
        throw nlohmann::json::type_error::create(302, "a rectangle is four numbers", &j);
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

} // namespace

std::string sheet_json(const SheetLayout &s) {
    nlohmann::json marks = nlohmann::json::array(), boxes = nlohmann::json::array(),
                   pupil = nlohmann::json::array(), write_in = nlohmann::json::array(),
                   key = nlohmann::json::object();
    for (const RectPt &m : s.corner_marks)
        marks.push_back(rect_json(m));
    for (const SheetBox &b : s.boxes)
        boxes.push_back({{"task", b.task}, {"option", b.option}, {"rect_pt", rect_json(b.rect)}});
    for (const PupilBox &b : s.pupil_boxes)
        pupil.push_back({{"column", b.column}, {"digit", b.digit}, {"rect_pt", rect_json(b.rect)}});
    for (const auto &[task, r] : s.write_in)
        write_in.push_back({{"task", task}, {"rect_pt", rect_json(r)}});
    for (const auto &[task, boxes_of] : s.key)
        key[std::to_string(task)] = boxes_of;
    nlohmann::json code = nlohmann::json::array();
    for (const RectPt &r : s.code_boxes)
        code.push_back(rect_json(r));
    nlohmann::json j = {{"variant", s.variant},
                        {"page", s.page},
                        {"pdf_page", nullptr},
                        {"corner_marks_pt", marks},
                        {"corner_hole_pt", s.corner_hole_pt},
                        {"qr_pt", rect_json(s.qr)},
                        {"qr_payload", s.qr_payload},
                        {"boxes", boxes},
                        {"pupil_boxes", pupil},
                        {"write_in", write_in},
                        {"key", key},
                        {"code_boxes_pt", code}};
    return j.dump();
}

SheetLayout sheet_from_json(const std::string &json) {
    SheetLayout s;
    try {
        nlohmann::json j = nlohmann::json::parse(json);
        s.variant = j.at("variant").get<int>();
        s.page = j.at("page").get<int>();
        const nlohmann::json &marks = j.at("corner_marks_pt");
        if (!marks.is_array() || marks.size() != 4)
            throw SheetJsonError("has no four corner marks");
        for (std::size_t i = 0; i < 4; ++i)
            s.corner_marks[i] = rect_of(marks[i]);
        s.corner_hole_pt = j.at("corner_hole_pt").get<double>();
        s.qr = rect_of(j.at("qr_pt"));
        s.qr_payload = j.at("qr_payload").get<std::string>();
        for (const auto &b : j.at("boxes"))
            s.boxes.push_back(
                {b.at("task").get<int>(), b.at("option").get<std::string>(), rect_of(b.at("rect_pt"))});
        for (const auto &b : j.at("pupil_boxes"))
            s.pupil_boxes.push_back(
                {b.at("column").get<int>(), b.at("digit").get<int>(), rect_of(b.at("rect_pt"))});
        for (const auto &w : j.at("write_in"))
            s.write_in.emplace_back(w.at("task").get<int>(), rect_of(w.at("rect_pt")));
        for (const auto &[task, boxes] : j.at("key").items())
            s.key[std::stoi(task)] = boxes.get<std::vector<std::string>>();
        if (j.contains("code_boxes_pt")) // a store made before sheets had a second code has none
            for (const auto &r : j.at("code_boxes_pt"))
                s.code_boxes.push_back(rect_of(r));
    } catch (const nlohmann::json::exception &e) {
        throw SheetJsonError(std::string("cannot be read (") + e.what() + ")");
    } catch (const SheetJsonError &) {
        throw;
    } catch (const std::logic_error &) {
        throw SheetJsonError("cannot be read");
    }
    return s;
}

} // namespace varitask
