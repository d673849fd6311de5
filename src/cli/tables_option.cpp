#include "cli/tables_option.h"

#include "cli/common.h"
#include "core/refused.h"

namespace varitask::cli {
namespace {

template <typename Table> nlohmann::json entries(const Table &table) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 1; i < table.size(); ++i)
        list.push_back(table[i]);
    return list;
}

} // namespace

void read_tables_option(ProgramState &s, const std::string &text) {
    s.coef_A0.fill(0);
    s.coef_A1.fill(0);
    s.coef_A2.fill(0);
    s.coef_As.fill(0);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t semicolon = text.find(';', start);
        std::string part =
            text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
        start = semicolon == std::string::npos ? text.size() : semicolon + 1;
        if (part.empty())
            continue;
        std::size_t equals = part.find('=');
        std::string name = part.substr(0, equals);
        if (equals == std::string::npos || (name != "A0" && name != "A1" && name != "A2" && name != "As"))
            throw Refused("--tables: \"" + part + "\" does not start with A0=, A1=, A2= or As=");
        std::string values = part.substr(equals + 1);
        std::size_t entry = 0, at = 0;
        while (at <= values.size() && !values.empty()) {
            std::size_t comma = values.find(',', at);
            std::string item = values.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            double value = 0;
            if (!read_number(item, value))
                throw Refused("--tables: \"" + item + "\" in " + name + " is not a number");
            if (++entry > ProgramState::table_size)
                throw Refused("--tables: " + name + " has more than 20 values");
            if (name == "A0")
                s.coef_A0[entry] = value;
            else if (name == "A1")
                s.coef_A1[entry] = value;
            else if (name == "A2")
                s.coef_A2[entry] = value;
            else
                s.coef_As[entry] = static_cast<float>(value);
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
    }
}

void put_tables(nlohmann::json &out, const ProgramState &s) {
    out["coef_A2"] = entries(s.coef_A2);
    out["coef_A1"] = entries(s.coef_A1);
    out["coef_A0"] = entries(s.coef_A0);
    out["coef_As"] = entries(s.coef_As);
}

} // namespace varitask::cli
