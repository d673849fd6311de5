#include "checks/unit_forms.h"

#include "checks/shown_text.h"
#include "core/cp1251.h"

#include <algorithm>

namespace varitask::checks::detail {
namespace {

/// A unit's forms after a number: one (1, 21), a few (2 to 4, 22), many (5 to 20, 25, 0).
struct UnitForms {
    const char *one, *few, *many;
};

const UnitForms units[] = {
    {"рубль", "рубля", "рублей"},
    {"копейка", "копейки", "копеек"},
    {"час", "часа", "часов"},
    {"минута", "минуты", "минут"},
    {"секунда", "секунды", "секунд"},
    {"день", "дня", "дней"},
    {"километр", "километра", "километров"},
    {"метр", "метра", "метров"},
    {"сантиметр", "сантиметра", "сантиметров"},
    {"литр", "литра", "литров"},
    {"деталь", "детали", "деталей"},
    {"тетрадь", "тетради", "тетрадей"},
    {"ручка", "ручки", "ручек"},
    {"книга", "книги", "книг"},
    {"страница", "страницы", "страниц"},
    {"штука", "штуки", "штук"},
    {"процент", "процента", "процентов"},
    {"ученик", "ученика", "учеников"},
    {"задача", "задачи", "задач"},
    {"год", "года", "лет"},
};

/// The form a whole number asks of the unit after it.
const char *form_after(long long n, const UnitForms &u) {
    long long tens = n % 100, last = n % 10;
    if (last == 1 && tens != 11)
        return u.one;
    if (last >= 2 && last <= 4 && (tens < 12 || tens > 14))
        return u.few;
    return u.many;
}

} // namespace

std::string unit_disagreement(const std::string &line) {
    const std::string &q = line;
    std::size_t i = 0;
    while (i < q.size()) {
        if (!is_digit(q[i]) || (i > 0 && (is_digit(q[i - 1]) || is_separator(q[i - 1])))) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < q.size() && is_digit(q[i]))
            ++i;
        if (i < q.size() && is_separator(q[i]) && i + 1 < q.size() && is_digit(q[i + 1]))
            continue; // a decimal
        const std::string digits = q.substr(start, std::min<std::size_t>(i - start, 15));
        std::size_t w = i;
        while (w < q.size() && (q[w] == ' ' || q[w] == '\xA0'))
            ++w;
        std::size_t e = w;
        while (e < q.size() && static_cast<unsigned char>(q[e]) >= 0xC0)
            ++e;
        const std::string word = q.substr(w, e - w);
        // The word before the number.
        std::size_t b = start;
        while (b > 0 && (q[b - 1] == ' ' || q[b - 1] == '\xA0' || q[b - 1] == '-'))
            --b;
        std::size_t a = b;
        while (a > 0 && static_cast<unsigned char>(q[a - 1]) >= 0xC0)
            --a;
        const std::string before = q.substr(a, b - a);
        bool genitive = false;
        for (const char *g : {"более", "менее", "больше", "меньше", "около", "до", "от", "из", "с", "со",
                              "без", "для", "свыше", "каждых", "кроме", "после", "вместо"})
            genitive = genitive || before == cp(g);
        if (word.empty() || genitive)
            continue;
        for (const UnitForms &u : units) {
            if (word != cp(u.one) && word != cp(u.few) && word != cp(u.many))
                continue;
            const char *wanted = form_after(std::stoll(digits), u);
            if (word != cp(wanted))
                return "\"" + utf8(digits + " " + word) + "\" instead of \"" + utf8(digits) + " " + wanted +
                       "\"";
        }
    }
    return {};
}

} // namespace varitask::checks::detail
