// A sheet's page with its boxes drawn over it, in the colours of the review.
#include "app/sheet_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace varitask::app {
namespace {

const QColor green(0, 150, 60), red(210, 30, 30), orange(240, 140, 0), blue(30, 90, 200);

} // namespace

SheetView::SheetView(QWidget *parent) : QWidget(parent) {
    setObjectName("sheet_view");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(300);
    setCursor(Qt::PointingHandCursor);
}

void SheetView::show_sheet(const QImage &image, double width_pt, double height_pt,
                           std::vector<ReviewBox> boxes, const QString &notice) {
    image_ = image;
    width_pt_ = width_pt;
    height_pt_ = height_pt;
    boxes_ = std::move(boxes);
    notice_ = notice;
    shown_ = true;
    // The new page may have other proportions, so the layout has to ask heightForWidth again;
    // update alone would only repaint at the old size.
    updateGeometry();
    update();
}

// The page size in points is kept, so the size hint stays that of the last sheet.
void SheetView::clear() {
    image_ = QImage();
    boxes_.clear();
    notice_.clear();
    shown_ = false;
    update();
}

// Needs a non-zero page width in points. With the default page, a width of 560 gives 560 *
// 841.8898 / 595.2756, cut to 792.
int SheetView::heightForWidth(int width) const {
    return static_cast<int>(width * height_pt_ / width_pt_);
}

QSize SheetView::sizeHint() const {
    return {560, heightForWidth(560)};
}

// Pixels per point. The smaller ratio wins, so the whole page fits even when the layout gives
// another height: at 560 by 400 the height decides, about 0.475, and the page is some 283 pixels
// wide.
double SheetView::scale() const {
    return std::min(width() / width_pt_, height() / height_pt_);
}

QPointF SheetView::origin() const {
    return {(width() - width_pt_ * scale()) / 2, 0};
}

QPointF SheetView::widget_point(double x_pt, double y_pt) const {
    return origin() + QPointF(x_pt, y_pt) * scale();
}

void SheetView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!shown_)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF page(origin(), QSizeF(width_pt_, height_pt_) * scale());
    p.fillRect(page, Qt::white);
    if (!image_.isNull())
        p.drawImage(page, image_);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRect(page);
    p.translate(origin());
    p.scale(scale(), scale());
    for (const ReviewBox &b : boxes_) {
        const QRectF box(b.rect.x0, b.rect.y0, b.rect.width(), b.rect.height());
        const QRectF ring = box.adjusted(-2.5, -2.5, 2.5, 2.5);
        QPen pen;
        pen.setWidthF(1.6);
        pen.setCosmetic(false);
        QColor colour;
        switch (b.look) {
        case BoxLook::blank:
            if (image_.isNull()) { // the page is not there: the outlines show where to click
                p.setPen(QPen(QColor(120, 120, 120), 0.6));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
            }
            continue;
        case BoxLook::right:
            colour = green;
            break;
        case BoxLook::wrong:
            colour = red;
            break;
        case BoxLook::missed:
            pen.setColor(green);
            pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(ring);
            continue;
        case BoxLook::unclear:
            colour = orange;
            break;
        case BoxLook::pupil:
            colour = blue;
            break;
        case BoxLook::read:
            colour = QColor(110, 110, 110); // what the scan shows in a task that waits: not judged
            break;
        }
        pen.setColor(colour);
        p.setPen(pen);
        QColor fill = colour;
        fill.setAlpha(b.look == BoxLook::unclear ? 70 : 45);
        // A tick the teacher set is filled; what the scan shows is only ringed.
        p.setBrush(b.look == BoxLook::unclear || (b.corrected && b.ticked) ? QBrush(fill) : Qt::NoBrush);
        if (b.ticked)
            p.drawEllipse(ring);
        else
            p.drawRect(ring);
    }
    p.resetTransform();
    if (!notice_.isEmpty()) {
        p.setPen(red);
        p.drawText(page.adjusted(10, 10, -10, -10), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
                   notice_);
    }
}

void SheetView::mousePressEvent(QMouseEvent *event) {
    // Calling an empty on_box would throw, and a zero scale would break the division below.
    if (!shown_ || event->button() != Qt::LeftButton || !on_box || scale() <= 0)
        return;
    const QPointF at = (event->position() - origin()) / scale();
    // The box is a copy, so the handler may call show_sheet and replace boxes_ meanwhile.
    if (std::optional<ReviewBox> box = box_at(boxes_, at.x(), at.y()))
        on_box(*box);
}

} // namespace varitask::app
