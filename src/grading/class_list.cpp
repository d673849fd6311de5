#include "grading/class_list.h"

#include "core/files.h"
#include "core/refused.h"

#include <sstream>

namespace varitask {

std::map<int, std::string> read_class_list(const std::filesystem::path &file) {
    std::istringstream in(read_file(file, class_list_caps));
    std::map<int, std::string> names;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line_number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::size_t semi = line.find(';');
        std::string num = line.substr(0, semi);
        num.erase(0, num.find_first_not_of(" \t"));
        num.erase(num.find_last_not_of(" \t") + 1);
        bool whole = !num.empty() && num.size() <= 3 && num.find_first_not_of("0123456789") == std::string::npos;
        if (!whole) {
            if (line_number == 1)
                continue; // a header line
            throw Refused("the class list " + shown(file) + ", line " + std::to_string(line_number) +
                          ": \"number;name\" expected");
        }
        names[std::stoi(num)] = semi == std::string::npos ? "" : line.substr(semi + 1);
    }
    return names;
}

} // namespace varitask
