// Files put in place on a thread of their own keep the order they were handed on in; a group that
// cannot be written stops everything after it, and what was written in a temporary folder leaves
// no trace once it is in place or dropped.
#include "../tasks/temp_dir.h"

#include "core/pending_file.h"
#include "core/refused.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace varitask::testing {
namespace {

/// A group writing `names` in `folder`, each file holding its own name.
FilesInOrder::Group group_of(const std::filesystem::path &folder, std::vector<std::string> names) {
    return [folder, names] {
        PendingFiles files;
        for (const std::string &name : names)
            files.add(folder / name, name);
        return files.commit();
    };
}

TEST(FilesInOrder, PutsGroupsInPlaceInTheOrderHandedOnInEitherThread) {
    for (bool own_thread : {false, true}) {
        SCOPED_TRACE(own_thread);
        TempDir dir;
        FilesInOrder lane;
        if (own_thread)
            lane.own_thread();
        std::vector<std::filesystem::path> expected;
        for (int g = 0; g < 20; ++g) {
            std::vector<std::string> names{"a" + std::to_string(g), "b" + std::to_string(g)};
            for (const std::string &n : names)
                expected.push_back(dir.path() / n);
            lane.hand(group_of(dir.path(), names));
        }
        lane.settle();
        EXPECT_EQ(lane.behind(), 0u);
        EXPECT_EQ(lane.take_placed(), expected);
        EXPECT_TRUE(lane.take_placed().empty());
        EXPECT_EQ(TempDir::read(dir.path() / "b19"), "b19");
        EXPECT_EQ(dir.names().size(), 40u) << "no temporary file is left";
    }
}

TEST(FilesInOrder, AFailedGroupDropsTheGroupsAfterItAndRefusesWithItsFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "c"); // a folder stands where a file goes
    std::atomic<bool> go{false};
    FilesInOrder lane(8);
    lane.own_thread();
    // The first group waits, so that every other is handed on before any is put in place.
    lane.hand([&, folder = dir.path()] {
        while (!go)
            std::this_thread::yield();
        return group_of(folder, {"a"})();
    });
    lane.hand(group_of(dir.path(), {"b"}));
    lane.hand(group_of(dir.path(), {"c"}));
    lane.hand(group_of(dir.path(), {"d"}));
    lane.hand(group_of(dir.path(), {"e"}));
    EXPECT_EQ(lane.behind(), 5u);
    go = true;
    try {
        lane.settle();
        ADD_FAILURE() << "settle() did not refuse";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find("c cannot be written"), std::string::npos)
            << refused.what();
    }
    EXPECT_EQ(lane.behind(), 3u) << "c, d and e are not in place";
    EXPECT_EQ(lane.take_placed(), (std::vector<std::filesystem::path>{dir.path() / "a", dir.path() / "b"}));
    EXPECT_THROW(lane.hand(group_of(dir.path(), {"f"})), Refused);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a", "b", "c"})) << "d and e are never written";
}

TEST(FilesInOrder, ADroppedLanePutsInPlaceWhatWasHandedToIt) {
    TempDir dir;
    {
        FilesInOrder lane;
        lane.own_thread();
        for (int g = 0; g < 10; ++g)
            lane.hand(group_of(dir.path(), {std::to_string(g)}));
    }
    EXPECT_EQ(dir.names().size(), 10u);
}

TEST(TemporaryFolder, HoldsItsFilesUntilTheLastIsPlacedOrDroppedThenGoes) {
    TempDir dir;
    std::filesystem::path place = dir.path() / "ImageF";
    std::filesystem::create_directory(place);
    dir.write("ImageF/www 1.bmp", "old");
    auto folder = std::make_shared<TemporaryFolder>(place);
    EXPECT_EQ(folder->path().parent_path(), place);
    EXPECT_EQ(remove_stale_temporary_folders(place), 0) << "a folder a press holds is not stale";
    auto placed = std::make_unique<PendingFile>(place / "www 1.bmp", false, folder);
    auto dropped = std::make_unique<PendingFile>(place / "www 2.bmp", false, folder);
    placed->write("new");
    dropped->write("never");
    placed->commit();
    folder.reset();
    placed.reset();
    EXPECT_EQ(TempDir::read(place / "www 1.bmp"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(place), {}), 2) << "the folder stands";
    dropped.reset();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(place), {}), 1) << "only www 1.bmp is left";
}

TEST(TemporaryFolder, OneAKilledRunLeftIsRemovedWithItsFilesAndNothingElse) {
    TempDir dir;
    dir.write(".pictures.Ab12Cd/.www 3.bmp.Xy12Zw", "half");
    dir.write(".pictures.Ab12Cd/.www 4.bmp.Qq12Ww", "half");
    dir.write(".pictures.toolong1/keep", "not ours");
    dir.write("www 3.bmp", "kept");
    EXPECT_EQ(remove_stale_temporary_folders(dir.path()), 2);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".pictures.toolong1", "www 3.bmp"}));
}

} // namespace
} // namespace varitask::testing
