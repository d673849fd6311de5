/*
 * Parses CSV text, bank XML and the text of the key PDF into nested vectors and small structs. The
 * three functions share no state and can be called in any order; read_csv and key_rows take text
 * already loaded, while read_bank opens its file itself. Its one pass over the XML fills Question,
 * Answer and Text through pointers to the element being read, so what a tag means depends on the
 * tags before it.
 */
#pragma once

// Readers of the exported files for the tests: each reads a file back as plain data.

#include "tools.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace varitask::testing {

/// Records of RFC 4180 text: fields split at commas outside quotes, records at CR LF.
inline std::vector<std::vector<std::string>> read_csv(const std::string &text) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        std::string &field = records.back().back();
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character: "a""b",c gives the
            // fields a"b and c.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            // A lone CR or LF outside quotes lands here too and stays in the field.
            field += c;
        }
    }
    // A final CR LF has opened an empty record, dropped here; empty text likewise gives no
    // records.
    if (records.back().size() == 1 && records.back()[0].empty())
        records.pop_back();
    return records;
}

/// A text element with the files carried beside it.
struct Text {
    QString text;
    std::map<QString, QByteArray> files; // name -> decoded bytes
    // Names in document order; a repeated name stands here twice, while the map keeps only the
    // last bytes.
    std::vector<QString> file_order;
};

struct Answer {
    QString fraction;
    Text text;
    QString tolerance;
};

struct Question {
    QString type, category, name;
    Text question;
    QString single, shuffle, numbering, usecase;
    std::vector<Answer> answers;
};

/// The bank read back; a reading error (not well-formed XML) fails the test.
inline std::vector<Question> read_bank(const std::filesystem::path &file) {
    QFile f(QString::fromStdString(file.string()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::vector<Question> questions;
    // Outlives the question that sets it: each later question starts with a copy, until another
    // category text replaces it.
    QString category;
    Question *q = nullptr;
    Text *text = nullptr;
    Answer *answer = nullptr;
    // Open elements, outermost first; a text element is told apart by its parent here, as a name,
    // a category, a questiontext and an answer can each hold one.
    std::vector<QString> path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString name = xml.name().toString();
            QString parent = path.empty() ? QString() : path.back();
            path.push_back(name);
            if (name == "question") {
                questions.push_back({});
                q = &questions.back();
                q->type = xml.attributes().value("type").toString();
                q->category = category;
                answer = nullptr;
            } else if (name == "answer" && q) {
                q->answers.push_back({xml.attributes().value("fraction").toString(), {}, {}});
                answer = &q->answers.back();
                text = &answer->text;
            } else if (name == "questiontext" && q) {
                text = &q->question;
            } else if (name == "text" && q) {
                // readElementText also consumes the end tag, so the branch for end elements never
                // sees it. Without the pop below, "text" would stay on the path and pass for the
                // parent of the next sibling.
                QString content = xml.readElementText();
                path.pop_back();
                if (parent == "category")
                    category = q->category = content;
                else if (parent == "name")
                    q->name = content;
                else if ((parent == "questiontext" || parent == "answer") && text)
                    text->text = content;
            } else if (name == "file" && text) {
                QString file_name = xml.attributes().value("name").toString();
                EXPECT_EQ(xml.attributes().value("encoding").toString(), "base64");
                text->files[file_name] = QByteArray::fromBase64(xml.readElementText().toLatin1());
                text->file_order.push_back(file_name);
                path.pop_back();
            } else if (q && (name == "single" || name == "shuffleanswers" || name == "answernumbering" ||
                             name == "usecase" || name == "tolerance")) {
                QString value = xml.readElementText();
                path.pop_back();
                if (name == "single")
                    q->single = value;
                else if (name == "shuffleanswers")
                    q->shuffle = value;
                else if (name == "answernumbering")
                    q->numbering = value;
                else if (name == "usecase")
                    q->usecase = value;
                else if (answer)
                    answer->tolerance = value;
            }
        } else if (xml.isEndElement()) {
            if (!path.empty())
                path.pop_back();
            // From here a file element is not added to the text just ended; the next questiontext
            // or answer sets the pointer anew.
            if (xml.name() == QLatin1String("questiontext") || xml.name() == QLatin1String("answer"))
                text = nullptr;
        }
    }
    // atEnd is also true after an error, so the loop stops there and the questions read so far are
    // still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return questions;
}

/// The key rows of the key PDF, per variant title: task number -> key letters.
inline std::vector<std::vector<std::pair<int, std::string>>> key_rows(const std::string &text) {
    // Rows before the first title are skipped. The line "  4   BD" gives {4, "BD"}; where no
    // letters A to J stand alone after the number, as in "5   2,5", the letters are empty.
    std::vector<std::vector<std::pair<int, std::string>>> variants;
    const std::regex title("Вариант теста \\d+ \\* \\* \\* .*");
    // A row starts at the left edge with its number; a formula's digits stand far to the right.
    const std::regex row("^ {0,8}(\\d+)(?: +([A-J]+)(?: |$))?.*");
    for (const std::string &line : lines_of(text)) {
        std::smatch m;
        if (std::regex_match(trimmed(line), title))
            variants.emplace_back();
        else if (!variants.empty() && std::regex_match(line, m, row))
            variants.back().emplace_back(std::stoi(m[1]), m[2]);
    }
    return variants;
}

} // namespace varitask::testing
