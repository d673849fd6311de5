#include "tasks/task_kinds.h"

namespace varitask {

const TaskKind *find_task_kind(std::string_view keyword) {
    for (const TaskKind &kind : task_kinds)
        if (kind.keyword == keyword)
            return &kind;
    return nullptr;
}

std::string skipped_kinds_text() {
    std::string text;
    for (const TaskKind &k : task_kinds)
        if (!k.built)
            text += (text.empty() ? "" : ", ") + std::string(k.keyword);
    return text;
}

} // namespace varitask
