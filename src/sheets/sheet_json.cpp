#include "sheets/sheet_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace varitask {
namespace {

nlohmann::json rect_json(const RectPt &r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

/// What is wrong with a kept value, said for the teacher ("\"digit\" is 12, not from 0 to 9").
class DamagedRow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using nlohmann::json;

// A sheet is an A4 page in points; a value far off it is no value the press wrote.
constexpr double page_bound = 10000;

const json &field(const json &object, const char *name) {
    if (!object.is_object())
        throw DamagedRow("an object is expected where " + std::string(name) + " stands");
    auto it = object.find(name);
    if (it == object.end())
        throw DamagedRow("\"" + std::string(name) + "\" is missing");
    return *it;
}

long long whole(const json &j, const char *name, long long low, long long high) {
    if (!j.is_number_integer())
        throw DamagedRow("\"" + std::string(name) + "\" is not a whole number");
    long long value =
        j.is_number_unsigned() && j.get<unsigned long long>() >
                                      static_cast<unsigned long long>(std::numeric_limits<long long>::max())
            ? std::numeric_limits<long long>::max()
            : j.get<long long>();
    if (value < low || value > high)
        throw DamagedRow("\"" + std::string(name) + "\" is " + std::to_string(value) + ", not from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return value;
}

double point(const json &j, const char *name) {
    if (!j.is_number())
        throw DamagedRow("\"" + std::string(name) + "\" holds a value that is not a number");
    double value = j.get<double>();
    if (!std::isfinite(value) || std::fabs(value) > page_bound)
        throw DamagedRow("\"" + std::string(name) + "\" holds a number off the page");
    return value;
}

std::string text(const json &j, const char *name) {
    if (!j.is_string())
        throw DamagedRow("\"" + std::string(name) + "\" is not a text");
    return j.get<std::string>();
}

const json &array(const json &j, const char *name) {
    if (!j.is_array())
        throw DamagedRow("\"" + std::string(name) + "\" is not a list");
    return j;
}

RectPt rect(const json &j, const char *name) {
    if (!j.is_array() || j.size() != 4)
        throw DamagedRow("\"" + std::string(name) + "\" is not a rectangle of four numbers");
    RectPt r{point(j[0], name), point(j[1], name), point(j[2], name), point(j[3], name)};
    if (!(r.x0 < r.x1 && r.y0 < r.y1))
        throw DamagedRow("\"" + std::string(name) + "\" is a rectangle whose corners are out of order");
    return r;
}

/// The layout with every value checked: an object of every field with its type, numbers within
/// their ranges, rectangles well formed (x0 < x1, y0 < y1, on a page). Throws DamagedRow.
SheetLayout checked_sheet(const std::string &stored) {
    json j = json::parse(stored, nullptr, false);
    if (j.is_discarded())
        throw DamagedRow("its layout is not JSON");
    if (!j.is_object())
        throw DamagedRow("its layout is not an object");
    SheetLayout s;
    s.variant = static_cast<int>(whole(field(j, "variant"), "variant", 0, std::numeric_limits<int>::max()));
    s.page = static_cast<int>(whole(field(j, "page"), "page", 1, 1000));
    const json &marks = array(field(j, "corner_marks_pt"), "corner_marks_pt");
    if (marks.size() != 4)
        throw DamagedRow("it has no four corner marks");
    for (std::size_t i = 0; i < 4; ++i)
        s.corner_marks[i] = rect(marks[i], "corner_marks_pt");
    s.corner_hole_pt = point(field(j, "corner_hole_pt"), "corner_hole_pt");
    if (s.corner_hole_pt < 0)
        throw DamagedRow("\"corner_hole_pt\" is below 0");
    s.qr = rect(field(j, "qr_pt"), "qr_pt");
    s.qr_payload = text(field(j, "qr_payload"), "qr_payload");
    for (const json &b : array(field(j, "boxes"), "boxes"))
        s.boxes.push_back({static_cast<int>(whole(field(b, "task"), "task", 0, 1000000)),
                           text(field(b, "option"), "option"), rect(field(b, "rect_pt"), "rect_pt")});
    for (const json &b : array(field(j, "pupil_boxes"), "pupil_boxes"))
        s.pupil_boxes.push_back({static_cast<int>(whole(field(b, "column"), "column", 0, 100)),
                                 static_cast<int>(whole(field(b, "digit"), "digit", 0, 9)),
                                 rect(field(b, "rect_pt"), "rect_pt")});
    for (const json &w : array(field(j, "write_in"), "write_in"))
        s.write_in.emplace_back(static_cast<int>(whole(field(w, "task"), "task", 0, 1000000)),
                                rect(field(w, "rect_pt"), "rect_pt"));
    const json &key = field(j, "key");
    if (!key.is_object())
        throw DamagedRow("\"key\" is not an object");
    for (const auto &[task, boxes] : key.items()) {
        if (task.empty() || task.size() > 6 || task.find_first_not_of("0123456789") != std::string::npos)
            throw DamagedRow("\"key\" names a task \"" + task.substr(0, 20) + "\" that is not a number");
        std::vector<std::string> names;
        for (const json &name : array(boxes, "key"))
            names.push_back(text(name, "key"));
        s.key[std::stoi(task)] = std::move(names);
    }
    if (auto codes = j.find("code_boxes_pt");
        codes != j.end()) // a store made before sheets had a second code has none
        for (const json &r : array(*codes, "code_boxes_pt"))
            s.code_boxes.push_back(rect(r, "code_boxes_pt"));
    return s;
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
    try {
        return checked_sheet(json);
    } catch (const DamagedRow &e) {
        throw SheetJsonError(std::string("cannot be read (") + e.what() + ")");
    }
}

} // namespace varitask
