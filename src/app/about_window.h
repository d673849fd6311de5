#pragma once

#include <QDialog>

namespace varitask::app {

/// Form3: "О программе Varitask".
class AboutWindow : public QDialog {
public:
    explicit AboutWindow(QWidget *parent = nullptr);
};

} // namespace varitask::app
