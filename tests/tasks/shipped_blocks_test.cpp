#include "tasks/block_reader.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

// Every block shipped with the program reads whole with both record readers.
TEST(ShippedBlocks, EveryTaskReads) {
    int blocks = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(VARITASK_DATA) / "blocks")) {
        if (entry.path().extension() != ".zbk")
            continue;
        SCOPED_TRACE(entry.path().string());
        ++blocks;
        BlockHeader header = read_block_header(entry.path());
        FieldReader builder(entry.path(), FieldMode::block);
        for (int n = 1; n <= static_cast<int>(header.count); ++n) {
            SCOPED_TRACE(n);
            FieldReader preview(entry.path(), FieldMode::block);
            TaskRecord p = read_preview_record(preview, n);
            TaskRecord b = read_builder_record(builder, n);
            EXPECT_FALSE(p.task_template.empty());
            EXPECT_EQ(p.task_template, b.task_template);
            EXPECT_EQ(p.param_line, b.param_line);
        }
        EXPECT_EQ(builder.next_field("the end line"), "end");
    }
    EXPECT_GT(blocks, 0);
}

} // namespace
} // namespace varitask
