#include "sheets/box_name.h"

namespace varitask {

BoxName BoxName::option_box(char letter) {
    BoxName b;
    b.kind = Kind::option;
    b.letter = letter;
    return b;
}

BoxName BoxName::ordered_box(int position, char letter) {
    BoxName b;
    b.kind = Kind::ordered;
    b.position = position;
    b.letter = letter;
    return b;
}

BoxName BoxName::verdict_box(bool right) {
    BoxName b;
    b.kind = Kind::verdict;
    b.right = right;
    return b;
}

BoxName BoxName::pupil_box(int column, int digit) {
    BoxName b;
    b.kind = Kind::pupil;
    b.position = column;
    b.digit = digit;
    return b;
}

std::optional<BoxName> BoxName::of_task(const std::string &name) {
    if (name == right_verdict || name == wrong_verdict)
        return verdict_box(name == right_verdict);
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return option_box(name[0]);
    if (name.size() == 3 && name[0] >= '1' && name[0] <= '9' && name[1] == ':' && name[2] >= 'A' &&
        name[2] <= 'Z')
        return ordered_box(name[0] - '0', name[2]);
    return std::nullopt;
}

std::optional<BoxName> BoxName::of_pupil(const std::string &name) {
    if (name.size() == 3 && name[0] >= '1' && name[0] <= '9' && name[1] == ':' && name[2] >= '0' &&
        name[2] <= '9')
        return pupil_box(name[0] - '0', name[2] - '0');
    return std::nullopt;
}

std::string BoxName::text() const {
    switch (kind) {
    case Kind::option:
        return std::string(1, letter);
    case Kind::ordered:
        return std::to_string(position) + ":" + letter;
    case Kind::verdict:
        return right ? right_verdict : wrong_verdict;
    case Kind::pupil:
        return std::to_string(position) + ":" + std::to_string(digit);
    }
    return "";
}

bool is_verdict_box(const std::string &name) {
    return name == right_verdict || name == wrong_verdict;
}

bool is_ordered_box(const std::string &name) {
    std::optional<BoxName> b = BoxName::of_task(name);
    return b && b->is_ordered();
}

} // namespace varitask
