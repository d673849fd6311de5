#include "exports/series_export.h"

#include "core/cp1251.h"
#include "core/csv.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "exports/keys.h"
#include "exports/plain_text.h"

namespace varitask {
namespace {

std::string field(const std::string &text) {
    return csv_field(text);
}

class CsvKeyExport final : public SeriesExport {
public:
    explicit CsvKeyExport(const std::filesystem::path &file) : file_(file) {
        // The byte order mark lets spreadsheets take the file as UTF-8 when it is opened directly.
        file_.write("\xEF\xBB\xBF");
        file_.write("Вариант,Задание,Ключ,Ответ,Ответ по условию\r\n");
    }

    void add(const Variant &v) override {
        std::string rows;
        for (const VariantTask &task : v.tasks) {
            std::string letters = task.option_mode == 2 ? std::string() : task.key;
            rows += field(to_utf8(v.number_text)) + "," + std::to_string(task.number) + "," +
                    field(to_utf8(letters)) + "," + field(plain_text(answer_content(task), v)) + "," +
                    field(task.written ? to_utf8(asked_answer_text(task.asked)) : std::string()) + "\r\n";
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

std::unique_ptr<SeriesExport> csv_key_export(const std::filesystem::path &file) {
    return std::make_unique<CsvKeyExport>(file);
}

} // namespace varitask
