#include "pdf/fonts.h"

#include "core/refused.h"

#include <algorithm>

namespace varitask::pdf {
namespace {

QString identity(const QRawFont &raw) {
    return raw.familyName() + QLatin1Char('\x1f') + raw.styleName();
}

/// The fonts read so far by this process: the same files serve every document.
std::shared_ptr<const TrueTypeFont> read_font(const QRawFont &raw, const QString &id) {
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const TrueTypeFont>> read;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = read.find(id);
    if (found != read.end())
        return found->second;
    std::map<std::string, std::string> tables;
    for (const char *tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap", "OS/2", "post", "name",
                            "cvt ", "fpgm", "prep"}) {
        QByteArray bytes = raw.fontTable(tag);
        if (!bytes.isEmpty())
            tables.emplace(tag, bytes.toStdString());
    }
    try {
        auto font = std::make_shared<const TrueTypeFont>(std::move(tables));
        return read.emplace(id, font).first->second;
    } catch (const Refused &e) {
        throw Refused("the font " + raw.familyName().toStdString() + " " + raw.styleName().toStdString() +
                      " cannot be embedded in a PDF: " + e.what());
    }
}

} // namespace

int FontSet::number_of(const QRawFont &raw) {
    QString id = identity(raw);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = numbers_.find(id);
        if (found != numbers_.end())
            return found->second;
    }
    std::shared_ptr<const TrueTypeFont> font = read_font(raw, id);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = numbers_.find(id);
    if (found != numbers_.end())
        return found->second;
    std::string name = "F-" + font->postscript_name();
    while (std::find(names_.begin(), names_.end(), name) != names_.end())
        name += "+";
    names_.push_back(name);
    fonts_.push_back(std::move(font));
    int number = static_cast<int>(fonts_.size());
    numbers_.emplace(id, number);
    return number;
}

std::shared_ptr<const TrueTypeFont> FontSet::font(int number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fonts_.at(static_cast<std::size_t>(number - 1));
}

std::string FontSet::resource_name(int number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_.at(static_cast<std::size_t>(number - 1));
}

} // namespace varitask::pdf
