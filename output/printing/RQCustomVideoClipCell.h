#pragma once

#include "widgets/RQVideoClipCell.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

class RQContactSheetPrintingOptions;

// One chosen field of the contact sheet: its name and the clip key path its
// value comes from.
struct RQContactSheetField {
    QString displayName;
    QString keyPath;
    int numberOfRows = 1;
};

// A clip of the contact sheet: the thumbnail and name on the left, a column
// of chosen fields (label and value) on the right, then the keyword and
// description blocks. Everything is laid inside the cell: the value column
// takes what the cell leaves right of the labels.
class RQCustomVideoClipCell : public RQVideoClipCell {
public:
    static constexpr double margin = 5;
    static constexpr double valueColumnWidth = 115;
    static constexpr double rowHeight = 12;

    // The contact sheet's thumbnail size preference.
    static QSizeF clipImageSize();
    // 85 points, 100 where labels are German (longer words).
    static double labelColumnWidth();

    std::unique_ptr<RQVideoClipCell> copy() const override;

    void setPrintingOptions(const RQContactSheetPrintingOptions* options) { m_printingOptions = options; }
    void setCustomFieldInfo(const QList<RQContactSheetField>* fields) { m_customFieldInfo = fields; }

    // The size every cell of a sheet takes for these choices.
    static QSizeF cellSize(const QSizeF& imageSize, const QList<RQContactSheetField>* fields,
                           const RQContactSheetPrintingOptions* options);
    QSizeF cellSize() const;

    // The boxes a cell of the given frame draws into.
    struct Boxes {
        QRectF image, title;
        QList<QRectF> labels, values;
        QRectF keywords, description;
    };
    static Boxes layout(const QRectF& frame, const QSizeF& imageSize, int fieldCount,
                        const RQContactSheetPrintingOptions* options, double labelWidth);

    void drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view) override;

private:
    const RQContactSheetPrintingOptions* m_printingOptions = nullptr;
    const QList<RQContactSheetField>* m_customFieldInfo = nullptr;
};
