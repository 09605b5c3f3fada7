/*
 * Measures, lays out and draws one clip of the contact sheet: the picture with its title below,
 * and to the right the field rows followed by the optional keyword and description blocks.
 * cellSize() and layout() count the same rows from the same options, so a change to one needs the
 * matching change in the other. Drawing computes the boxes afresh from the frame it is given and
 * the current thumbnail preference, so the caller should take its frame from cellSize().
 */
#include "output/printing/RQCustomVideoClipCell.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "output/printing/RQContactSheetPrintingOptions.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

QFont labelFont()
{
    QFont font = QApplication::font();
    // A pixel size counts in painter units, so the text scales with the boxes on paper; a point
    // size would also depend on the device's resolution.
    font.setPixelSize(8);
    return font;
}

void drawText(QPainter& painter, const QRectF& box, const QString& text, int flags = Qt::TextSingleLine)
{
    // Single-line text that is too wide ends in an ellipsis, while word-wrapped text is passed on
    // whole.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | flags,
                     (flags & Qt::TextSingleLine)
                         ? painter.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width()))
                         : text);
}

} // namespace

QSizeF RQCustomVideoClipCell::clipImageSize()
{
    return QSizeF(Prefs::sharedPrefs().contactSheetClipImageSize());
}

double RQCustomVideoClipCell::labelColumnWidth()
{
    // The 15 extra units come out of the value column, because the cell's width does not depend on
    // the label width.
    return QLocale().language() == QLocale::German ? 100 : 85;
}

std::unique_ptr<RQVideoClipCell> RQCustomVideoClipCell::copy() const
{
    return std::make_unique<RQCustomVideoClipCell>();
}

QSizeF RQCustomVideoClipCell::cellSize(const QSizeF& imageSize, const QList<RQContactSheetField>* fields,
                                       const RQContactSheetPrintingOptions* options)
{
    // The 4 is the gap that layout() leaves above the first row. Without a field list a flat
    // height of 100 stands in for the rows.
    double fieldArea = fields ? fields->size() * rowHeight + 4 : 100;
    if (options && options->showKeywords())
        fieldArea += options->numberOfKeywordRows() * rowHeight;
    if (options && options->showClipDescription())
        fieldArea += options->numberOfClipDescriptionRows() * rowHeight;
    // The 35 covers the title, which starts 3 below the picture's height and is 32 high. A 160 x
    // 120 picture gives a cell 365 wide and at least 155 high; more rows than fit beside it make
    // the cell taller.
    return {imageSize.width() + 205, std::max(imageSize.height() + 35, fieldArea)};
}

QSizeF RQCustomVideoClipCell::cellSize() const
{
    return cellSize(clipImageSize(), m_customFieldInfo, m_printingOptions);
}

RQCustomVideoClipCell::Boxes RQCustomVideoClipCell::layout(const QRectF& frame, const QSizeF& imageSize,
                                                           int fieldCount,
                                                           const RQContactSheetPrintingOptions* options,
                                                           double labelWidth)
{
    const double x = frame.x(), y = frame.y(), w = imageSize.width(), h = imageSize.height();
    Boxes boxes;
    boxes.image = QRectF(x + 4, y + 5, w, h);
    boxes.title = QRectF(x + 3, y + h + 3, w + 5, 32);
    const double labelX = x + 4 + w + margin;
    const double valueX = labelX + labelWidth + margin;
    // The values end a margin inside the cell, however wide the labels are.
    const double valueWidth = std::max(0.0, frame.right() - margin - valueX);
    const double blockWidth = std::max(0.0, frame.right() - margin - labelX);
    double rowY = y + 4;
    for (int i = 0; i < fieldCount; ++i, rowY += rowHeight) {
        boxes.labels << QRectF(labelX, rowY, labelWidth, rowHeight);
        boxes.values << QRectF(valueX, rowY, valueWidth, rowHeight);
    }
    // A block that is switched off keeps its null rectangle, which drawWithFrame() takes as the
    // sign to skip it, and the description moves up into the free space.
    if (options && options->showKeywords()) {
        boxes.keywords = QRectF(labelX, rowY, blockWidth, options->numberOfKeywordRows() * rowHeight);
        rowY += boxes.keywords.height();
    }
    if (options && options->showClipDescription())
        boxes.description =
            QRectF(labelX, rowY, blockWidth, options->numberOfClipDescriptionRows() * rowHeight);
    return boxes;
}

void RQCustomVideoClipCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view)
{
    const RQVideoClipPtr& clip = videoClip();
    // The spare cell of an odd last row has no clip: it paints nothing and drops any highlight.
    // Returning before save() keeps save and restore paired.
    if (!clip) {
        setHighlighted(false);
        return;
    }
    painter.save();
    painter.fillRect(frame, Qt::white);
    // Keeps the picture and long text from running into neighbouring cells.
    painter.setClipRect(frame);
    const int fieldCount = m_customFieldInfo ? int(m_customFieldInfo->size()) : 0;
    const Boxes boxes = layout(frame, clipImageSize(), fieldCount, m_printingOptions, labelColumnWidth());
    drawImage(painter, boxes.image);

    const QPalette palette = view ? view->palette() : QApplication::palette();
    painter.setFont(titleFont());
    painter.setPen(isHighlighted() ? palette.color(QPalette::Base) : palette.color(QPalette::Text));
    drawText(painter, boxes.title, title(), Qt::TextWordWrap);

    painter.setFont(labelFont());
    painter.setPen(Qt::black);
    for (int i = 0; i < fieldCount; ++i) {
        const RQContactSheetField& field = (*m_customFieldInfo)[i];
        drawText(painter, boxes.labels[i], field.displayName);
        // Values are fetched at each drawing, so a repaint is enough to show an edited clip.
        drawText(painter, boxes.values[i], RQVideoClipExporting::valueForKeyPath(*clip, field.keyPath));
    }
    painter.setPen(Qt::darkGray);
    if (!boxes.keywords.isNull())
        drawText(painter, boxes.keywords, clip->keywordsForDisplay(), Qt::TextWordWrap);
    if (!boxes.description.isNull()) {
        const QString description = clip->clipDescription();
        drawText(painter, boxes.description,
                 description.isEmpty() ? platform::tr("No description yet") : description, Qt::TextWordWrap);
    }
    painter.restore();
}
