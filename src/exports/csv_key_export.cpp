#include "exports/csv_key_export.h"

#include "core/cp1251.h"
#include "core/csv.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "exports/keys.h"
#include "exports/plain_text.h"

namespace varitask {
namespace {

class CsvKeyExport final : public SeriesSink {
public:
    explicit CsvKeyExport(const std::filesystem::path &file) : file_(file) {
        // The byte order mark lets spreadsheets take the file as UTF-8 when it is opened directly.
        file_.write("\xEF\xBB\xBF");
        file_.write("Вариант,Задание,Ключ,Ответ,Ответ по условию\r\n");
    }

    void add(const Variant &v) override {
        std::string rows;
        for (const VariantTask &task : v.tasks) {
            std::string letters = task.option_mode == OptionMode::none ? std::string() : task.key;
            rows += csv_line({to_utf8(v.number_text), std::to_string(task.number), to_utf8(letters),
                              plain_text(answer_content(task), v),
                              task.written ? to_utf8(asked_answer_text(task.asked)) : std::string()},
                             "\r\n");
        }
        file_.write(rows);
        file_.check();
        ++variants_;
    }

    void complete() override {
        if (variants_ == 0)
            throw Refused("no variant was built for " + shown(file_.target()));
        file_.close();
    }

    std::vector<std::filesystem::path> commit() override {
        file_.commit();
        return {file_.target()};
    }

private:
    PendingFile file_;
    int variants_ = 0;
};

} // namespace

std::unique_ptr<SeriesSink> csv_key_export(const std::filesystem::path &file) {
    return std::make_unique<CsvKeyExport>(file);
}

} // namespace varitask
