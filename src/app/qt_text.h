#pragma once

#include "core/cp1251.h"

#include <QString>

#include <filesystem>
#include <string>

namespace varitask::app {

/// A windows-1251 text of the program as Qt shows it.
inline QString qt_text(const std::string &cp1251) {
    return QString::fromStdString(to_utf8(cp1251));
}

/// A UTF-8 text (messages) as Qt shows it.
inline QString qt_utf8(const std::string &utf8) {
    return QString::fromStdString(utf8);
}

inline QString qt_path(const std::filesystem::path &path) {
    return QString::fromStdString(path.string());
}

inline std::filesystem::path fs_from_qt(const QString &path) {
    return std::filesystem::path(path.toStdString());
}

} // namespace varitask::app
