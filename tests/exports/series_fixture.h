#pragma once

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/drawing.h"
#include "fractions/layout.h"
#include "fractions/markup.h"
#include "variants/asked_answer.h"
#include "variants/variant.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace varitask::testing {

/// A formula drawn by the picture layout and kept as a picture of the press ("ImageF/www N.bmp").
inline PictureFile formula(const std::string &name, const std::string &markup) {
    RecordingCanvas canvas("/work");
    std::string t = " " + markup + " ";
    bool two_line = t.find("{zn}{12/") != std::string::npos;
    FormulaLayout layout(canvas, two_line);
    int number = 0;
    for (const ElementMarkup &e : read_elements(t)) {
        LayoutElement laid;
        laid.number = ++number;
        Marker marker = read_marker(e.marker, e.after_marker);
        laid.sign_mark = marker.sign_mark;
        laid.whole_root = marker.whole_root;
        laid.numerator = read_segments(e.numerator, "numerator");
        laid.has_denominator = e.denominator != "{1}";
        if (laid.has_denominator)
            laid.denominator = read_segments(e.denominator, "denominator");
        layout.add(laid);
    }
    PictureSize size = layout.finish();
    canvas.save_part(std::filesystem::path("/work") / name, size.width, size.height);
    return *canvas.find(name);
}

inline VariantTask plain_task(int number, const std::string &expression, std::vector<std::string> options,
                              const std::string &key, const std::string &answer) {
    VariantTask t;
    t.number = number;
    t.block = 1;
    t.task = number;
    t.keyword = "kv_urv";
    t.written = true;
    t.question = cp("Задание № " + std::to_string(number) + "<br>Решите уравнение<br>");
    t.expression = expression;
    t.expression_cell = true;
    for (auto &o : options)
        t.options.push_back(cp(o));
    t.key = key;
    t.answer = cp(answer);
    t.answer_rule = "n";
    t.precision = "c";
    t.display_mode = "n";
    return t;
}

/// The answer the task's wording asks, as the press derives it from its answer flag.
inline void ask(VariantTask &t, const std::string &flag, const SystemRoots &roots = {}) {
    t.asked = asked_answer(
        {flag, t.precision, varitask::Answer{t.answer, t.second_answer, "", ""}, roots, t.question});
}

/// Variant n of a small series: a plain task, a root task with its picture, a pair answer, two
/// keyed options with fraction pictures, a task without an option list, and a skipped kind.
inline Variant fixture_variant(int n) {
    Variant v;
    v.nom_file = n;
    v.number_text = std::to_string(n);
    v.date = "21.12.2005";
    std::string pic1 = "ImageF/www " + std::to_string(3 * n - 2) + ".bmp";
    std::string pic2 = "ImageF/www " + std::to_string(3 * n - 1) + ".bmp";
    std::string pic3 = "ImageF/www " + std::to_string(3 * n) + ".bmp";

    // 1: a plain quadratic equation, the key moving from variant to variant.
    std::string key1(1, static_cast<char>('A' + (n - 1) % 4));
    std::vector<std::string> opts1{" 7", "-2", " 0,5", " 9"};
    opts1[static_cast<std::size_t>((n - 1) % 4)] = " " + std::to_string(n + 2);
    v.tasks.push_back(plain_task(1, "  " + std::to_string(10 + n) + "<b>x</b><sup>2</sup>-19<b>x</b>+ 3=0  ",
                                 opts1, key1, " " + std::to_string(n + 2)));

    // 2: a root equation: question and picture in one cell.
    VariantTask root = plain_task(2, "<img src='" + pic1 + "'>", {" 3", "-1", " 6"}, "C", " 6");
    root.keyword = "sq1urv";
    root.root_start = true;
    root.expression_cell = false;
    v.tasks.push_back(root);
    v.pictures.push_back(
        formula(pic1, "{ch}{12/sq/x+" + std::to_string(n) + "}{zn}{12/x-1}{dr/=}{ch}{12/2}{zn}{1}{dr/ }"));

    // 3: a system with a pair answer.
    VariantTask pair = plain_task(3, "x+y=3<br>x-y=-1", {"{ 1; 2};", "{ 2; 1};", "{-1; 4};"}, "A", " 3");
    pair.keyword = "kv_urs";
    pair.options_width = 200;
    v.tasks.push_back(pair);

    // 4: both roots keyed (two letters), options written as fractions with pictures.
    VariantTask two = plain_task(4, "", {}, "BD", " .5");
    two.expression_cell = false;
    two.display_mode = "o";
    two.question = cp("Задание № 4<br>Найдите корни <img src='" + pic2 + "'> <br>");
    two.options = {cp("x= 2; "), "<img src='" + pic3 + "' align='absmiddle'> ", cp("x= -3; "), cp("x= 1; ")};
    two.options_width = 360;
    two.option_mode = OptionMode::two_letters;
    two.answer_rule = "v";
    v.tasks.push_back(two);
    v.pictures.push_back(formula(pic2, "{ch}{12/x}{zn}{12/x+2}{dr/=}{ch}{12/3}{zn}{12/x}{dr/ }"));
    v.pictures.push_back(formula(pic3, "{ch}{12/1}{zn}{12/2}{dr/ }"));

    // 5: no option list: the key is the answer's text (with the second root after "!"), or no solution.
    VariantTask bare =
        n % 2 ? plain_task(5, "2<b>x</b>-5=0  ", {" 2,5", " 1", " 3"}, cp(" 2,5! 3"), " 2.5")
              : plain_task(5, "0<b>x</b>=1  ", {"нет решения"}, cp("нет решения"), "нет решения");
    bare.option_mode = OptionMode::none;
    bare.precision = "1";
    bare.second_answer = n % 2 ? " 3" : "";
    v.tasks.push_back(bare);

    // 6: a kind variants skip: counted, no row, an empty key.
    VariantTask skipped;
    skipped.number = 6;
    skipped.keyword = "kv_nrs";
    v.tasks.push_back(skipped);
    ask(v.tasks[0], "n");
    ask(v.tasks[1], "n");
    SystemRoots roots{};
    roots[1][1] = " 1";
    roots[1][2] = " 2";
    ask(v.tasks[2], "B", roots);
    ask(v.tasks[3], "d");
    ask(v.tasks[4], "n");
    fill_content(v);
    return v;
}

inline std::vector<Variant> fixture_series(int count) {
    std::vector<Variant> series;
    for (int n = 1; n <= count; ++n)
        series.push_back(fixture_variant(n));
    return series;
}

} // namespace varitask::testing
