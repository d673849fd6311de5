#include "tasks/task_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace varitask {
namespace {

TEST(TaskKinds, EveryKeywordFindsItsOwnKind) {
    for (const TaskKind &kind : task_kinds) {
        SCOPED_TRACE(std::string(kind.keyword));
        EXPECT_EQ(find_task_kind(kind.keyword), &kind); // and no second kind has the keyword
    }
}

TEST(TaskKinds, AKeywordMatchesWhole) {
    // The type line's columns 2-7 are taken as they stand: no case folding, no trimming, no prefix.
    const char *const keywords[] = {"", "kv_ur", "kv_urvx", "KV_URV", " kv_urv", "kv_urv ", "dr_ur", "sq1"};
    for (const char *keyword : keywords) {
        SCOPED_TRACE(std::string("\"") + keyword + "\"");
        EXPECT_EQ(find_task_kind(keyword), nullptr);
    }
}

} // namespace
} // namespace varitask
