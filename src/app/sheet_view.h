#pragma once

#include "window/scan_review.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace varitask::app {

/// A sheet's page upright with its boxes drawn over it; a click on a box is handed on. The page
/// fills the width, its height follows.
class SheetView : public QWidget {
public:
    explicit SheetView(QWidget *parent = nullptr);

    /// Shows a sheet: its page image (none: a white page with the boxes' outlines), its boxes,
    /// and a line said over the page (why there is no image).
    void show_sheet(const QImage &image, double width_pt, double height_pt, std::vector<ReviewBox> boxes,
                    const QString &notice = {});
    void clear();
    const std::vector<ReviewBox> &boxes() const { return boxes_; }

    /// Where a point of the sheet (PDF points) is in the widget.
    QPointF widget_point(double x_pt, double y_pt) const;

    std::function<void(const ReviewBox &)> on_box;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double scale() const;
    QPointF origin() const;

    QImage image_;
    double width_pt_ = 595.2756, height_pt_ = 841.8898;
    std::vector<ReviewBox> boxes_;
    QString notice_;
    bool shown_ = false;
};

} // namespace varitask::app
