/*
 * Checks where the program finds its folders. working_folder takes the first of the option,
 * VARITASK_WORKDIR and a folder under HOME, and creates it with its ImageF subfolder; the test
 * removes these sources one at a time to reach the next. Environment changes affect the whole
 * process, so SavedVariable objects undo them.
 */
#include "core/refused.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

namespace varitask {
namespace {

// A random number in the name keeps runs apart. The folder is only named here, not created.
std::filesystem::path fresh_folder() {
    std::random_device device;
    return std::filesystem::temp_directory_path() / ("varitask-paths-" + std::to_string(device()));
}

/// Puts an environment variable back as it was when the test ends.
class SavedVariable {
public:
    explicit SavedVariable(const char *name) : name_(name) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was not set, which differs from set but empty.
        if (const char *value = std::getenv(name))
            value_ = value;
    }
    ~SavedVariable() {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> value_;
};

TEST(WorkingFolder, OptionThenEnvironmentThenHome) {
    // Being locals, these restore both variables even when FAIL leaves the test early.
    SavedVariable home("HOME"), workdir("VARITASK_WORKDIR");
    std::filesystem::path base = fresh_folder();
    setenv("VARITASK_WORKDIR", (base / "env").c_str(), 1);
    setenv("HOME", (base / "home").c_str(), 1);

    EXPECT_EQ(working_folder((base / "option").string()), base / "option");
    EXPECT_TRUE(std::filesystem::is_directory(base / "option" / "ImageF"));
    EXPECT_EQ(working_folder(), base / "env");
    EXPECT_TRUE(std::filesystem::is_directory(base / "env" / "ImageF"));
    unsetenv("VARITASK_WORKDIR");
    EXPECT_EQ(working_folder(), base / "home" / "varitask-work");
    EXPECT_TRUE(std::filesystem::is_directory(base / "home" / "varitask-work" / "ImageF"));

    // A file where the folder should be: refused with the path.
    std::ofstream(base / "blocked") << "x";
    try {
        working_folder((base / "blocked").string());
        FAIL() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find("blocked"), std::string::npos);
    }
    std::filesystem::remove_all(base);
}

TEST(ProgramFolder, IsTheSourceDataWhenRunFromTheBuild) {
    EXPECT_EQ(program_folder(), std::filesystem::path(VARITASK_DATA));
}

} // namespace
} // namespace varitask
