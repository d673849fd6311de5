#include "exports/moodle_export.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/number.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "exports/keys.h"
#include "exports/moodle_answers.h"
#include "exports/painter_canvas.h"
#include "exports/plain_text.h"
#include "platform/gui_app.h"
#include "variants/wording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace varitask {
namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

/// UTF-8 text as XML character data: markup characters as entities.
std::string escaped(const std::string &utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

/// UTF-8 text in a CDATA section; a "]]>" inside is split over two sections.
std::string cdata(const std::string &utf8) {
    return "<![CDATA[" + replace_all(utf8, "]]>", "]]]]><![CDATA[>") + "]]>";
}

/// A file name of letters, digits, "_" and "." only.
std::string file_name_part(const std::string &text) {
    std::string out;
    for (char c : text)
        out +=
            (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) || c == '.'
                ? c
                : '_';
    return out;
}

/// An HTML text for the web with its pictures as files of the same element.
struct WebText {
    std::string html; ///< UTF-8
    std::vector<std::pair<std::string, const PictureFile *>> files;

    std::string xml(const char *indent) const {
        std::string out = std::string(indent) + "<text>" + cdata(html) + "</text>\n";
        for (const auto &[name, picture] : files)
            out += std::string(indent) + "<file name=\"" + name + "\" path=\"/\" encoding=\"base64\">" +
                   picture_png(*picture).toBase64().toStdString() + "</file>\n";
        return out;
    }
};

/// True when the text from `at` on would be read as an entity: "&" is then written "&amp;".
bool entity_like(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    while (i < text.size() && i - at <= 10 &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '#'))
        ++i;
    return i > at + 1 && i < text.size() && text[i] == ';';
}

/// Characters as HTML text (windows-1251): "<" and a blank that stays as entities, an "&" where
/// it would start one.
std::string html_characters(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<')
            out += "&lt;";
        else if (c == '&' && entity_like(text, i))
            out += "&amp;";
        else if (c == '\xA0')
            out += "&nbsp;";
        else
            out += c;
    }
    // Only the embedded files may be named this way, or the import looks for a file it lacks.
    return replace_all(out, "@@PLUGINFILE@@", "&#64;&#64;PLUGINFILE&#64;&#64;");
}

/// Writes a content as HTML for the web, its formulas as embedded PNG files named `prefix` + a
/// number; a formula the press left no picture of is dropped, as it would show nothing.
class WebWriter {
public:
    /// `pictures`: formulas as PNG files (with their text as the alternative); else as TeX for the
    /// site's MathJax filter.
    WebWriter(const Variant &v, std::string prefix, bool pictures)
        : v_(v), prefix_(std::move(prefix)), pictures_(pictures) {}

    /// The content appended to `out` (windows-1251).
    void write(const Content &content, std::string &out) {
        std::vector<std::string> open; // the tags in force, outermost first
        for (const Run &run : content) {
            switch (run.kind) {
            case Run::Kind::text:
                restyle(open, run, out);
                out += html_characters(run.text);
                break;
            case Run::Kind::symbol:
                restyle(open, run, out);
                out += "&#" + std::to_string(static_cast<unsigned long>(run.code)) + ";";
                break;
            case Run::Kind::line_break:
                out += "<br>";
                break;
            case Run::Kind::formula:
                picture(run, out);
                break;
            case Run::Kind::table:
                close(open, 0, out);
                table(run, out);
                break;
            }
        }
        close(open, 0, out);
    }

    /// The HTML written (windows-1251) for the web, with the files its pictures need.
    WebText done(const std::string &html) { return WebText{xml_text(html), files_}; }

private:
    /// The tags a run is written in, outermost first.
    static std::vector<std::string> tags_of(const Run &run) {
        std::vector<std::string> tags;
        if (run.size > 0)
            tags.push_back("font size=" + std::to_string(run.size));
        if (run.bold)
            tags.push_back("b");
        if (run.italic)
            tags.push_back("i");
        if (run.underline)
            tags.push_back("u");
        if (run.script != Run::Script::normal)
            tags.push_back(run.script == Run::Script::superscript ? "sup" : "sub");
        return tags;
    }

    static void close(std::vector<std::string> &open, std::size_t keep, std::string &out) {
        while (open.size() > keep) {
            const std::string &tag = open.back();
            out += "</" + tag.substr(0, tag.find(' ')) + ">";
            open.pop_back();
        }
    }

    static void restyle(std::vector<std::string> &open, const Run &run, std::string &out) {
        std::vector<std::string> wanted = tags_of(run);
        std::size_t same = 0;
        while (same < open.size() && same < wanted.size() && open[same] == wanted[same])
            ++same;
        close(open, same, out);
        for (std::size_t k = same; k < wanted.size(); ++k) {
            out += "<" + wanted[k] + ">";
            open.push_back(wanted[k]);
        }
    }

    void picture(const Run &run, std::string &out) {
        if (run.picture < 0 || static_cast<std::size_t>(run.picture) >= v_.pictures.size())
            return;
        const PictureFile *picture = &v_.pictures[run.picture];
        if (!pictures_) {
            // Typeset by MathJax: it scales and reads aloud.
            out += "\\( " + html_characters(formula_tex(*picture)) + " \\)";
            return;
        }
        auto found = named_.find(picture);
        if (found == named_.end()) {
            std::string name = prefix_ + std::to_string(files_.size() + 1) + ".png";
            found = named_.emplace(picture, name).first;
            files_.emplace_back(name, picture);
        }
        QSize size = picture_pixels(*picture);
        // The file is drawn at twice this size, so it stays sharp on a fine screen; the formula
        // stands as text beside it for a reader that shows no pictures.
        out += "<img src=\"@@PLUGINFILE@@/" + found->second + "\" alt=\"" + escaped(formula_text(*picture)) +
               "\" width=\"" + std::to_string(size.width()) + "\" height=\"" + std::to_string(size.height()) +
               "\"" + (run.middle ? " style=\"vertical-align:middle\"" : "") + ">";
    }

    void table(const Run &run, std::string &out) {
        out += "<table";
        if (run.centred)
            out += " align=center";
        if (run.border > 0)
            out += " border=" + std::to_string(run.border);
        out += ">";
        for (const std::vector<Content> &row : run.rows) {
            out += "<tr>";
            for (const Content &cell : row) {
                out += "<td>";
                write(cell, out);
                out += "</td>";
            }
            out += "</tr>";
        }
        out += "</table>";
    }

    const Variant &v_;
    std::string prefix_;
    bool pictures_;
    std::map<const PictureFile *, std::string> named_;
    std::vector<std::pair<std::string, const PictureFile *>> files_;
};

/// One text of a question as HTML for the web with its pictures.
WebText web_text(const Content &content, const Variant &v, const std::string &prefix, bool pictures) {
    WebWriter writer(v, prefix, pictures);
    std::string html;
    writer.write(content, html);
    return writer.done(html);
}

const char *empty_feedback = "<feedback format=\"html\"><text></text></feedback>";

std::string common_parts(const Variant &v, const VariantTask &task, const std::string &question_xml) {
    std::string name = "Вариант " + xml_text(v.number_text) + ", задание " + std::to_string(task.number);
    return "    <name><text>" + escaped(name) +
           "</text></name>\n"
           "    <questiontext format=\"html\">\n" +
           question_xml +
           "    </questiontext>\n"
           "    <generalfeedback format=\"html\"><text></text></generalfeedback>\n"
           "    <defaultgrade>1</defaultgrade>\n"
           "    <penalty>0</penalty>\n"
           "    <hidden>0</hidden>\n";
}

/// The text of a cloze question before its fields: a brace of its own (a system's "{") written
/// as an entity, so the import does not take it for a field.
std::string outside_fields(const std::string &html) {
    return replace_all(replace_all(html, "{", "&#123;"), "}", "&#125;");
}

/// A cloze question: its fields stand in its text.
std::string cloze(const Variant &v, const VariantTask &task, const WebText &question) {
    std::string name = "Вариант " + xml_text(v.number_text) + ", задание " + std::to_string(task.number);
    return "  <question type=\"cloze\">\n    <name><text>" + escaped(name) +
           "</text></name>\n    <questiontext format=\"html\">\n" + question.xml("      ") +
           "    </questiontext>\n"
           "    <generalfeedback format=\"html\"><text></text></generalfeedback>\n"
           "    <penalty>0</penalty>\n"
           "    <hidden>0</hidden>\n  </question>\n";
}

/// A short answer question that takes any of `answers` (UTF-8), case ignored.
std::string short_answer(const Variant &v, const VariantTask &task, const WebText &question,
                         const std::vector<std::string> &answers) {
    std::string out = "  <question type=\"shortanswer\">\n" + common_parts(v, task, question.xml("      ")) +
                      "    <usecase>0</usecase>\n";
    for (const std::string &a : answers)
        out += "    <answer fraction=\"100\" format=\"moodle_auto_format\"><text>" + escaped(a) + "</text>" +
               empty_feedback + "</answer>\n";
    return out + "  </question>\n";
}

/// A question without options, keyed to the answer its wording asks: one value a numerical
/// question (a fraction a short answer), several values a cloze with a field for each in the asked
/// order, "нет решения" and "любое число" a short answer that takes their usual forms.
std::string open_question(const Variant &v, const VariantTask &task, WebText question) {
    using Kind = AskedAnswer::Kind;
    const AskedAnswer &a = task.asked;
    switch (a.kind) {
    case Kind::no_solution:
    case Kind::any_number:
        return short_answer(v, task, question, word_answers(a.kind));
    case Kind::text: {
        std::string text = xml_text(as_shown(a.text.empty() ? task.answer : a.text));
        return text.empty() ? std::string() : short_answer(v, task, question, {text});
    }
    case Kind::value: {
        if (a.values.empty())
            return {};
        const Exact &e = a.values.front();
        if (is_fraction(e))
            return short_answer(v, task, question, fraction_answers(e));
        MoodleNumber n = moodle_number(e, a);
        if (n.rounded)
            question.html += "<p>Ответ округлите до сотых.</p>";
        return "  <question type=\"numerical\">\n" + common_parts(v, task, question.xml("      ")) +
               "    <answer fraction=\"100\"><text>" + n.value + "</text><tolerance>" + n.tolerance +
               "</tolerance>" + empty_feedback + "</answer>\n  </question>\n";
    }
    default: {
        ClozeFields fields = cloze_fields(a);
        question.html = outside_fields(question.html);
        if (!fields.note.empty())
            question.html += "<p>" + fields.note + "</p>";
        question.html += fields.html;
        return cloze(v, task, question);
    }
    }
}

/// Options with a key in the order the wording fixes ("сначала больший, затем меньший"): the
/// options listed in the question, and a choice of their letters for each position, so that the
/// order is checked.
std::string ordered_choice(const Variant &v, const VariantTask &task, WebText question,
                           const std::string &prefix, const std::vector<std::size_t> &keyed, bool pictures) {
    const std::vector<Content> &options = task.content.options;
    question.html = outside_fields(question.html);
    std::string list = "<ol type=\"A\">";
    for (std::size_t k = 0; k < options.size(); ++k) {
        WebText text = web_text(options[k], v, prefix + "a" + std::to_string(k + 1) + "_", pictures);
        list += "<li>" + outside_fields(text.html) + "</li>";
        question.files.insert(question.files.end(), text.files.begin(), text.files.end());
    }
    question.html += list + "</ol>";
    for (std::size_t position = 0; position < keyed.size(); ++position) {
        std::string alternatives;
        for (std::size_t k = 0; k < options.size(); ++k)
            alternatives += (k == 0 ? "" : "~") + std::string(k == keyed[position] ? "=" : "") +
                            std::string(1, static_cast<char>('A' + k));
        std::string label = position < task.asked.labels.size()
                                ? to_utf8(task.asked.labels[position]) + " корень"
                                : std::to_string(position + 1);
        question.html += "<p>" + label + ": {1:MULTICHOICE:" + alternatives + "}</p>";
    }
    return cloze(v, task, question);
}

/// The question of one task of one variant; empty when it has no answer to check against.
std::string question(const Variant &v, const VariantTask &task, bool pictures) {
    std::string prefix = "v" + file_name_part(v.number_text) + "_t" + std::to_string(task.number) + "_";
    WebWriter writer(v, prefix + "q", pictures);
    std::string html;
    writer.write(task.content.question, html);
    if (task.root_start) {
        writer.write(task.content.expression, html);
    } else if (task.expression_cell) {
        html += "<p>";
        writer.write(task.content.expression, html);
        html += "</p>";
    }
    WebText question_text = writer.done(html);
    std::string question_xml = question_text.xml("      ");

    std::vector<std::size_t> keyed = keyed_options(task);
    const std::vector<Content> &options = task.content.options;
    if (task.option_mode != OptionMode::none && options.size() >= 2 && keyed.size() == 2 &&
        task.keyed_in_order)
        return ordered_choice(v, task, question_text, prefix, keyed, pictures);
    if (task.option_mode != OptionMode::none && options.size() >= 2 && !keyed.empty()) {
        bool single = keyed.size() == 1;
        std::size_t wrong = options.size() - keyed.size();
        // The import takes only its grade steps: 100 / k written as it writes them.
        static const char *const shares[] = {"100",      "100",      "50",   "33.33333", "25", "20",
                                             "16.66667", "14.28571", "12.5", "11.11111", "10"};
        std::string right_fraction = shares[std::min<std::size_t>(keyed.size(), 10)];
        // Ticking every option must earn nothing.
        std::string wrong_fraction = single ? "0" : wrong == 1 ? "-100" : "-50";
        std::string out = "  <question type=\"multichoice\">\n" + common_parts(v, task, question_xml) +
                          "    <single>" + (single ? "true" : "false") +
                          "</single>\n"
                          "    <shuffleanswers>0</shuffleanswers>\n"
                          "    <answernumbering>ABCD</answernumbering>\n";
        for (std::size_t k = 0; k < options.size(); ++k) {
            bool right = std::find(keyed.begin(), keyed.end(), k) != keyed.end();
            WebText text = web_text(options[k], v, prefix + "a" + std::to_string(k + 1) + "_", pictures);
            // A blank answer would be dropped on import and move the letters after it.
            if (shows_nothing(options[k], v))
                text = WebText{"&nbsp;", {}};
            out += "    <answer fraction=\"" + (right ? right_fraction : wrong_fraction) +
                   "\" format=\"html\">\n" + text.xml("      ") + "      " + empty_feedback +
                   "\n    </answer>\n";
        }
        return out + "  </question>\n";
    }

    return open_question(v, task, question_text);
}

/// The questions of one task, kept on disk until the series is complete.
class Spool {
public:
    Spool() : file_(std::tmpfile()) {
        if (!file_)
            error_ = errno;
    }
    ~Spool() {
        if (file_)
            std::fclose(file_);
    }
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    void write(const std::string &text) {
        if (file_ && !error_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            error_ = errno ? errno : EIO;
    }

    int error() const { return error_; }

    /// Copies everything written into `out`.
    void copy_to(PendingFile &out) {
        if (!file_ || error_ || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
            error_ = error_ ? error_ : errno ? errno : EIO;
            return;
        }
        char buffer[1 << 16];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            out.write(std::string_view(buffer, n));
        if (std::ferror(file_))
            error_ = EIO;
    }

private:
    std::FILE *file_;
    int error_ = 0;
};

class MoodleExport final : public SeriesSink {
public:
    MoodleExport(const std::filesystem::path &file, const std::string &project_name, bool pictures)
        : file_(file), category_(category_base(project_name)), pictures_(pictures) {
        // The formula pictures are drawn later, maybe on another thread: the application they
        // need is made here, on the thread that makes the export.
        ensure_gui_application();
    }

    void add(const Variant &v) override {
        for (const VariantTask &task : v.tasks) {
            if (!task.written)
                continue;
            std::string xml = question(v, task, pictures_);
            if (xml.empty())
                continue;
            Spool &spool = spool_for(task.number);
            spool.write(xml);
            check(spool);
        }
        ++variants_;
    }

    void complete() override {
        if (variants_ == 0)
            throw Refused("no variant was built for " + shown(file_.target()));
        file_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n");
        for (auto &[number, spool] : spools_) {
            spool->copy_to(file_);
            check(*spool);
        }
        file_.write("</quiz>\n");
        file_.close();
    }

    std::vector<std::filesystem::path> commit() override {
        file_.commit();
        return {file_.target()};
    }

private:
    static std::string category_base(const std::string &project_name) {
        std::string name = xml_text(project_name);
        std::size_t first = name.find_first_not_of(" \t\r\n"), last = name.find_last_not_of(" \t\r\n");
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        if (name.empty())
            name = "Varitask";
        // A "/" would start a level of its own; doubled it stands for itself.
        return "$course$/top/" + replace_all(name, "/", "//") + "/";
    }

    Spool &spool_for(int number) {
        auto found = spools_.find(number);
        if (found != spools_.end())
            return *found->second;
        auto spool = std::make_unique<Spool>();
        spool->write("  <question type=\"category\">\n    <category><text>" +
                     escaped(category_ + "Задание " + std::to_string(number)) +
                     "</text></category>\n  </question>\n");
        return *spools_.emplace(number, std::move(spool)).first->second;
    }

    void check(const Spool &spool) const {
        if (spool.error())
            throw Refused("the file " + shown(file_.target()) +
                          " cannot be written: " + std::strerror(spool.error()));
        file_.check();
    }

    PendingFile file_;
    std::string category_;
    bool pictures_;
    std::map<int, std::unique_ptr<Spool>> spools_;
    int variants_ = 0;
};

} // namespace

std::unique_ptr<SeriesSink> moodle_export(const std::filesystem::path &file, const std::string &project_name,
                                          bool pictures) {
    return std::make_unique<MoodleExport>(file, project_name, pictures);
}

} // namespace varitask
