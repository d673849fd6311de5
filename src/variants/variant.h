#pragma once

#include "core/drawing.h"
#include "variants/asked_answer.h"
#include "variants/content.h"
#include "variants/option_mode.h"

#include <string>
#include <vector>

namespace varitask {

/// One task of a press, as the attempt loop left it. Texts are windows-1251 and stand exactly as
/// the variant document writes them.
struct VariantTask {
    int number = 0;          ///< task counter in the variant: 1, 2, 3 ... across all blocks
    int block = 0;           ///< block index in the project (1-based)
    int task = 0;            ///< task number in its block
    std::string block_path;  ///< the block file (windows-1251)
    std::string keyword;     ///< type keyword of the record
    bool written = false;    ///< false for kinds variants skip: no row, an empty key
    bool root_start = false; ///< the row starts with the root task's question cell

    std::string question;         ///< the question cell's text (a plain task's is through tochka)
    std::string expression;       ///< the expression cell's text, or the root task's picture tag
    bool expression_cell = false; ///< a plain task not in display mode "o" has the cell
    bool pair_answer = false;     ///< the answer is the pairs of a system's roots
    int options_width =
        150; ///< the options' column in the document: 200 for a pair answer, 360 for fractions
    OptionMode option_mode = OptionMode::one_letter; ///< 0 one letter, 1 two letters, 2 no option list
    std::vector<std::string> options;                ///< in list order, A, B, C ...
    /// The block's option line behind each option, in the same order ("пр", "пр2", "a", a fixed
    /// text): what an option is, whatever letter the shuffle gave it.
    std::vector<std::string> option_rules;
    std::string key; ///< the answer key entry
    /// The options the key names (0-based, in key order; none without an option list), and
    /// whether the wording fixes their order ("сначала больший, затем меньший").
    std::vector<std::size_t> keyed_options;
    bool keyed_in_order = false;

    std::string answer, second_answer; ///< as accepted (number texts or "нет решения" ...)
    AskedAnswer asked;                 ///< the answer the wording asks, for every writer that keys it
    /// The equation (or system, or inequalities) the pupil reads in the expression cell, as an
    /// evaluator takes it ("2x^2-6x+4=0"); empty where the expression is a picture or there is none.
    std::string shown_equation;
    std::string answer_rule, precision, display_mode;
    int attempts = 0; ///< attempts made until the task was accepted

    TaskContent content; ///< the cells above as the pupil reads them (fill_content), for the exports
};

/// One variant of a series, built in memory: everything its documents and the exports are made of.
struct Variant {
    double nom_file = 1;               ///< the number of this variant
    std::string number_text;           ///< N of "kroN.html" and of the title: 7 gives "7"
    std::string date;                  ///< the date text of the titles
    std::vector<VariantTask> tasks;    ///< every task counted, 1..T, skipped kinds included
    bool vertical_answers = false;     ///< the answers part as a column (fraction answers, no options)
    bool answers_separate = false;     ///< the answers part goes to kro_otv.html
    std::vector<PictureFile> pictures; ///< every picture the press leaves, each in its last drawing
    /// Formula pictures the variant counted (its n_pic), numbered from 1 while it is built and
    /// moved behind the pictures of the variants before it when the press hands it on.
    double pictures_counted = 0;

    /// True when no task of the variant is written: every selected task is of a kind variants
    /// skip.
    bool holds_no_task() const {
        for (const VariantTask &t : tasks)
            if (t.written)
                return false;
        return true;
    }
};

} // namespace varitask
