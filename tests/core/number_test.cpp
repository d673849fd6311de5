#include "core/number.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace varitask {
namespace {

TEST(TextToNumber, ReadsTheLeadingNumber) {
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},        {"abc", 0}, {"2 3", 23}, {"  18", 18},      {"-20", -20},
        {"- 5", -5},    {"+7", 7},  {".5", 0.5}, {"-.25", -0.25},   {"2.50", 2.5},
        {"1.2.3", 1.2}, {"7x", 7},  {"12", 12},  {" 1E-05", 1e-05}, {"1D3", 1000},
        {"2E+2", 200},  {"3E", 3},  {"3Ex", 3},  {"1,5", 1},        {"5 ", 5},
        {"\t4", 4},     {"-", 0},   {".", 0},    {"1 . 5", 1.5},    {"01", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value);
    }
}

TEST(TextToNumber, FieldNumberForm) {
    struct Case {
        const char *text;
        bool number;
        const char *form;
    } cases[] = {
        {"01", true, "1"},   {"2.50", true, "2.5"}, {"12", true, "12"}, {"5 ", true, "5"},
        {".5", true, "0.5"}, {"-.5", true, "-0.5"}, {"7x", false, ""},  {"2 3", false, ""},
        {"", false, ""},     {"end", false, ""},    {"-", false, ""},   {"1E3", true, "1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_number_text(c.text), c.number);
        if (c.number) {
            EXPECT_EQ(number_field_form(c.text), c.form);
        }
    }
}

// The first place holds a minus or a blank, and the zero before the point is left out. At most 15
// significant digits are written, so 0.1 + 0.2 becomes .3. 999999999999999 is still written out
// while 1e15 takes an exponent; at the small end .0001 is plain and 0.00001 is 1E-05.
TEST(NumToText, DoubleForms) {
    struct Case {
        double x;
        const char *text;
    } cases[] = {
        {3, " 3"},
        {-3, "-3"},
        {0, " 0"},
        {-0.0, " 0"},
        {2.5, " 2.5"},
        {0.5, " .5"},
        {-0.5, "-.5"},
        {2.0 / 3.0, " .666666666666667"},
        {0.1 + 0.2, " .3"},
        {123456789012345.0, " 123456789012345"},
        {999999999999999.0, " 999999999999999"},
        {1e15, " 1E+15"},
        {-2.5e17, "-2.5E+17"},
        {123456789012345678.0, " 1.23456789012346E+17"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {-0.000015, "-1.5E-05"},
        {1e-100, " 1E-100"},
        {1e300, " 1E+300"},
        {static_cast<double>(3.3f), " 3.29999995231628"},
        {19, " 19"},
        {-0.05, "-.05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(num_to_text(c.x), c.text);
    }
}

TEST(NumToText, SingleForms) {
    struct Case {
        float x;
        const char *text;
    } cases[] = {
        {3.3f, " 3.3"},
        {0.1f, " .1"},
        {-0.5f, "-.5"},
        {1.0f / 3.0f, " .3333333"},
        {1234567.0f, " 1234567"},
        {1e7f, " 1E+07"},
        {16777216.0f, " 1.677722E+07"},
        {0.00001f, " 1E-05"},
        {0.0f, " 0"},
        {1.0f, " 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(num_to_text(c.x), c.text);
    }
}

TEST(NumToText, WholeNumbersAreOneLongerThanTheirDigits) {
    for (double x : {0.0, 7.0, 42.0, 1000.0, 123456789.0})
        EXPECT_EQ(num_to_text(x).size(), std::to_string(static_cast<long long>(x)).size() + 1);
}

TEST(NumToText, NotFiniteIsStillAText) {
    EXPECT_EQ(num_to_text(std::nan("")), " NaN");
    EXPECT_EQ(num_to_text(-INFINITY), "-Inf");
}

/// Switches LC_NUMERIC to a locale whose decimal point is a comma, as a window toolkit does on a
/// Russian desktop; builds one with localedef when none is installed. False when none can be had.
bool use_comma_locale(const std::filesystem::path &folder) {
    for (const char *name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    std::filesystem::create_directories(folder);
    std::string command =
        "localedef -i ru_RU -f CP1251 " + (folder / "ru_RU.CP1251").string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1)
        return false;
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "ru_RU.CP1251") != nullptr;
}

TEST(NumberTexts, PointWhateverTheRegionalSettings) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("varitask-locale-" + std::to_string(getpid()));
    bool switched = use_comma_locale(folder);
    std::filesystem::remove_all(folder);
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma";
    char buffer[16];
    // snprintf follows LC_NUMERIC, so this proves the switch; without it the checks below would
    // pass under a point locale and show nothing.
    std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
    EXPECT_STREQ(buffer, "2,5"); // the locale is in force
    EXPECT_EQ(num_to_text(2.5), " 2.5");
    EXPECT_EQ(num_to_text(-0.25f), "-.25");
    EXPECT_EQ(num_to_text(1.5e-7), " 1.5E-07");
    EXPECT_DOUBLE_EQ(text_to_number("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(text_to_number("2,5"), 2);
    EXPECT_EQ(number_field_form("2.50"), "2.5");
    // Later tests in the same process would otherwise run with the decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

// In "1...5" the first two points merge into one comma and the third gives its own, hence "1,,5".
// A point at the very end of the text is converted, but one before a blank or "<" stays.
TEST(Tochka, DecimalPointsBecomeCommas) {
    struct Case {
        const char *text;
        const char *result;
    } cases[] = {
        {" .5", " 0,5"},
        {"-.5", "-0,5"},
        {"x=2.5", "x=2,5"},
        {"2.5<br>", "2,5<br>"},
        {"1..5", "1,5"},
        {"1...5", "1,,5"},
        {"Solve. ", "Solve. "},
        {"Solve.<br>", "Solve.<br>"},
        {"<img src='c:\\work\\www_2.bmp'>", "<img src='c:\\work\\www_2.bmp'>"},
        {"<img src='ImageF/www 3.bmp'>", "<img src='ImageF/www 3.bmp'>"},
        {"Solve.", "Solve,"},
        {"no dots", "no dots"},
        {" .5 and -.25", " 0,5 and -0,25"},
        {"", ""},
        {".5", "0,5"},
        {". x", ". x"},
        {"x -.", "x -0,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tochka(c.text), c.result);
    }
}

// The result is a text, not a number, so "007a" keeps its zeros; a leading blank or minus gives an
// empty text.
TEST(VirCh, LeadingDigits) {
    struct Case {
        const char *text;
        const char *result;
    } cases[] = {
        {"12}", "12"}, {"3.5", "3"}, {"x1", ""}, {"-4", ""}, {"007a", "007"}, {"", ""}, {" 5", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vir_ch(c.text), c.result);
    }
}

} // namespace
} // namespace varitask
