#include "app/about_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace varitask::app {

AboutWindow::AboutWindow(QWidget *parent) : QDialog(parent) {
    setObjectName("Form3");
    setWindowTitle(QString::fromUtf8("О программе Varitask"));
    auto *text = new QLabel(QString::fromUtf8("<p style='font-size:14pt'><b>VaritaskV2.0</b></p>"
                                              "<p>Версия 2.0 от 22.12.2026</p>"
                                              "<p>Автор: команда разработчиков Varitask</p>"
                                              "<p>Предназначена для создания тестовых заданий.</p>"),
                            this);
    text->setObjectName("about_text");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setFixedSize(420, 240);
}

} // namespace varitask::app
