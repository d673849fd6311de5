/*
 * Scans task_kinds in order and returns a pointer into that static table.
 */
#include "tasks/task_kinds.h"

namespace varitask {

const TaskKind *find_task_kind(std::string_view keyword) {
    for (const TaskKind &kind : task_kinds)
        if (kind.keyword == keyword)
            return &kind;
    return nullptr;
}

} // namespace varitask
