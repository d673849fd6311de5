#pragma once

#include <optional>
#include <string>

namespace varitask {

/// The name of a box on an answer sheet, as the store keeps it and a correction names it:
///   "A" .. "J"          an option's letter;
///   "1:A", "2:B"        a row of an ordered key: the position, then the letter;
///   "верно", "неверно"  the teacher's verdict on an open answer;
///   "1:0" .. "2:9"      a box of the pupil's number (the column, 1 tens or 2 units, then the digit;
///                       named so in the readings of the task "pupil").
/// The names are stored: they are written and read here alone.
struct BoxName {
    enum class Kind { option, ordered, verdict, pupil };
    Kind kind = Kind::option;
    char letter = 'A';  ///< option, ordered
    int position = 0;   ///< ordered: 1 or 2; pupil: the column, 1 or 2
    bool right = false; ///< verdict: "верно"
    int digit = 0;      ///< pupil

    static BoxName option_box(char letter);
    static BoxName ordered_box(int position, char letter);
    static BoxName verdict_box(bool right);
    static BoxName pupil_box(int column, int digit);

    /// A task's box by its name (option, ordered or verdict); empty for any other text.
    static std::optional<BoxName> of_task(const std::string &name);
    /// A box of the pupil's number by its name "COLUMN:DIGIT"; empty for any other text.
    static std::optional<BoxName> of_pupil(const std::string &name);

    std::string text() const;
    bool is_verdict() const { return kind == Kind::verdict; }
    bool is_ordered() const { return kind == Kind::ordered; }
    /// A box with its letter printed in it (every box but a verdict).
    bool has_letter() const { return kind != Kind::verdict; }
};

/// The verdict boxes' names.
inline const char *const right_verdict = "верно";
inline const char *const wrong_verdict = "неверно";

/// A task box's name is a verdict ("верно" / "неверно").
bool is_verdict_box(const std::string &name);
/// A task box's name is a row of an ordered key ("1:A").
bool is_ordered_box(const std::string &name);

} // namespace varitask
