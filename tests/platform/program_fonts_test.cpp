#include "platform/program_fonts.h"

#include "core/refused.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace varitask {
namespace {

class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of each test's own: CTest runs the tests of this fixture at once.
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("varitask-font-files-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "first");
        std::filesystem::create_directories(root / "second");
        std::filesystem::create_directories(root / "second" / "Folder.ttf");
        std::ofstream(root / "first" / "A.ttf") << "a";
        std::ofstream(root / "second" / "A.ttf") << "a";
        std::ofstream(root / "second" / "B.ttf") << "b";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(FontFileTest, FirstFolderThatHoldsTheFileWins) {
    std::vector<std::filesystem::path> folders{root / "first", root / "second", root / "absent"};
    EXPECT_EQ(font_file("A.ttf", folders), root / "first" / "A.ttf");
    EXPECT_EQ(font_file("B.ttf", folders), root / "second" / "B.ttf");
}

TEST_F(FontFileTest, MissingFileIsRefusedNamingItAndEveryFolder) {
    std::vector<std::filesystem::path> folders{root / "first", root / "second"};
    for (const char *name : {"C.ttf", "Folder.ttf"}) {
        try {
            font_file(name, folders);
            ADD_FAILURE() << name << " was found";
        } catch (const Refused &refused) {
            std::string message = refused.what();
            EXPECT_NE(message.find(name), std::string::npos) << message;
            EXPECT_NE(message.find((root / "first").string()), std::string::npos) << message;
            EXPECT_NE(message.find((root / "second").string()), std::string::npos) << message;
            EXPECT_NE(message.find("fonts-liberation"), std::string::npos) << message;
        }
    }
}

// The families come from the files loaded, and a font made of them is drawn in them.
TEST(ProgramFonts, FamiliesAreTheLoadedFilesAndDrawAsSuch) {
    const ProgramFonts &fonts = program_fonts();
    EXPECT_EQ(fonts.serif, "Liberation Serif");
    EXPECT_EQ(fonts.sans, "Liberation Sans");
    for (const QString &family : {fonts.serif, fonts.sans}) {
        QFont font = program_font(family);
        EXPECT_EQ(QFontInfo(font).family(), family);
        EXPECT_EQ(font.hintingPreference(), QFont::PreferVerticalHinting);
    }
    EXPECT_EQ(&program_fonts(), &fonts); // loaded once
}

} // namespace
} // namespace varitask
