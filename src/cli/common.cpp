#include "cli/common.h"

#include "core/cp1251.h"
#include "core/refused.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace varitask::cli {

void add_draw_options(CLI::App &command, DrawOptions &options) {
    command.add_option("--draws", options.draws, "scripted draws in [0, 1), comma-separated, used first");
    command.add_option("--seed", options.seed, "seed of the random source (a seeded run repeats exactly)");
}

bool read_number(const std::string &text, double &value) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    // from_chars takes no leading plus, so one is skipped: "+5" reads as 5. "+-5" keeps its plus
    // and fails, as does a lone "+".
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    return begin != end && error == std::errc() && stop == end;
}

std::optional<std::uint64_t> seed_of(const DrawOptions &options) {
    if (options.seed.empty())
        return std::nullopt;
    std::uint64_t seed = 0;
    const char *end = options.seed.data() + options.seed.size();
    auto [stop, error] = std::from_chars(options.seed.data(), end, seed);
    if (error != std::errc() || stop != end)
        throw Refused("--seed takes a whole number from 0 to 18446744073709551615, not \"" + options.seed +
                      "\"");
    return seed;
}

std::vector<double> script_of(const DrawOptions &options) {
    std::vector<double> draws;
    if (options.draws.empty())
        return draws;
    std::size_t start = 0;
    while (start <= options.draws.size()) {
        std::size_t comma = options.draws.find(',', start);
        std::string item =
            options.draws.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double value = 0;
        if (!read_number(item, value) || !(value >= 0.0 && value < 1.0))
            throw Refused("--draws takes numbers in [0, 1) separated by commas; \"" + item + "\" is not one");
        draws.push_back(value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return draws;
}

RandomStream stream_of(const DrawOptions &options) {
    std::optional<std::uint64_t> seed = seed_of(options);
    std::vector<double> draws = script_of(options);
    RandomStream stream = seed ? RandomStream(*seed) : RandomStream();
    if (!draws.empty())
        stream.set_script(draws);
    return stream;
}

std::string arg_text(const std::string &utf8, const std::string &what) {
    return to_cp1251(utf8, what);
}

int run_command(const std::function<void()> &body) {
    // Only Refused is caught; any other exception passes on to the caller.
    try {
        body();
    } catch (const Refused &refused) {
        std::cerr << "varitask: " << refused.what() << '\n';
        return 1;
    }
    return 0;
}

int finish_standard_output(int exit_code) {
    errno = 0;
    std::cout.flush();
    bool failed = std::cout.fail();
    int error = errno;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        failed = true;
        error = error != 0 ? error : errno;
    }
    if (std::fclose(stdout) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed)
        return exit_code;
    std::cerr << "varitask: standard output cannot be written" << (error != 0 ? ": " : "")
              << (error != 0 ? std::strerror(error) : "") << '\n';
    return exit_code == 0 ? 1 : exit_code;
}

bool parse_arguments(CLI::App &app, int argc, char **argv, int &exit_code) {
    try {
        app.parse(argc, argv);
        return true;
    } catch (const CLI::ParseError &e) {
        exit_code = app.exit(e);
        if (exit_code != 0) {
            // A file whose name starts with "-" reads as an option unless it comes after "--".
            for (int i = 1; i < argc; ++i)
                if (argv[i][0] == '-' && argv[i][1] != '-' && argv[i][1] != '\0' &&
                    std::string(e.what()).find(argv[i]) != std::string::npos) {
                    std::cerr << "varitask: a file named " << argv[i] << " goes after \"--\": "
                              << "varitask grade S.vtseries -- " << argv[i] << '\n';
                    break;
                }
        }
        return false;
    }
}

void print_line(const std::string &cp1251) {
    std::cout << to_utf8(cp1251) << '\n';
}

} // namespace varitask::cli
