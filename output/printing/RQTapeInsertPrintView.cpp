/*
 * Lays a container's clip list into a text document whose pages are as large as the card's panels,
 * and draws the card on the screen or on a printer through the same drawInsert. New options,
 * changed options and a new container all lead to updateText, which rebuilds the text and decides
 * on the warning about too much of it. Drawing only reads that result, so the text must be up to
 * date before a paint or print. Until options are set, nothing is laid out or drawn.
 */
#include "output/printing/RQTapeInsertPrintView.h"

#include "catalog/display/RQVideoSourceExporting.h"
#include "catalog/model/RQVideoSource.h"
#include "output/printing/RQTapeInsertLayout.h"
#include "output/printing/RQTapeInsertPrintingOptions.h"
#include "platform/Assert.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QStyle>

namespace {

QFont systemFont(double pixelSize, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    return font;
}

} // namespace

RQTapeInsertPrintView::RQTapeInsertPrintView(QWidget* parent) : RQPrintView(parent)
{
    m_document.setDocumentMargin(1.0);
    // The text is replaced as a whole each time, so an undo history would only grow.
    m_document.setUndoRedoEnabled(false);
    // The handler does not look at the sender; before options are set, updateText returns at once.
    m_optionsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQTapeInsertPrintingOptions::tapeInsertPrintOptionsChangedNotification(),
        [this](const platform::Notification&) { printOptionsDidChange(); });
}

void RQTapeInsertPrintView::setTapeInsertOptions(const std::shared_ptr<RQTapeInsertPrintingOptions>& options)
{
    RQ_ASSERT(options, "Options argument cannot be nil");
    m_printingOptions = options;
    printOptionsDidChange();
}

void RQTapeInsertPrintView::setVideoClipContainer(const RQVideoClipContainerPtr& container)
{
    // Must come first, because updateText reads the container back from the base class.
    RQPrintView::setVideoClipContainer(container);
    if (m_printingOptions)
        updateText();
}

void RQTapeInsertPrintView::printOptionsDidChange()
{
    updateText();
    update();
}

void RQTapeInsertPrintView::updateText()
{
    if (!m_printingOptions)
        return;
    // The page size is set before the text is built, because pagesNeeded counts pages of this
    // size. The smaller card gives 182.5 × 133 points.
    const auto g = RQTapeInsertLayout::geometry(m_printingOptions->tapeInsertSize());
    // One page of the text per panel, inside the panel's 1-point frame.
    m_document.setPageSize(QSizeF(g.width - 2, g.panelHeight - 2));
    // The container is held weakly and may be gone by now; the old text is then removed.
    if (const auto container = videoClipContainer())
        RQTapeInsertLayout::buildText(m_document, *container, *m_printingOptions);
    else
        m_document.clear();
    // Text that fills 3 pages with 2 chosen turns the warning on; choosing 3 turns it off, as each
    // change of options comes through here.
    setDisplayTooMuchTextWarning(pagesNeeded() > m_printingOptions->numberOfPages());
    update();
}

int RQTapeInsertPrintView::pagesNeeded() const
{
    return m_document.isEmpty() ? 1 : std::max(1, m_document.pageCount());
}

// Paper affects only the centring and the fit warning, so the text is not rebuilt.
void RQTapeInsertPrintView::setPaperSize(const QSizeF& paper)
{
    m_paperSize = paper;
    update();
}

bool RQTapeInsertPrintView::insertFitsPaper() const
{
    if (!m_printingOptions)
        return true;
    // Four pages of the smaller card are 36 + 4 × 135 = 576 points high, and the paper must hold
    // that plus a margin at both ends.
    const QSizeF insert = RQTapeInsertLayout::insertSize(m_printingOptions->tapeInsertSize(),
                                                         m_printingOptions->numberOfPages());
    return insert.width() <= m_paperSize.width() - 2 * minimumPaperMargin &&
           insert.height() <= m_paperSize.height() - 2 * minimumPaperMargin;
}

void RQTapeInsertPrintView::setDisplayTooMuchTextWarning(bool display)
{
    if (display == m_displayTooMuchTextWarning)
        return;
    m_displayTooMuchTextWarning = display;
    update();
}

// One message at a time: too much text comes before paper that is too small. The line break in
// each is what drawWarning splits at.
QString RQTapeInsertPrintView::warningText() const
{
    if (m_displayTooMuchTextWarning)
        return platform::tr(
            "Text does not fit within available pages\nPlease remove some of the display options.");
    if (!insertFitsPaper())
        return platform::tr(
            "The insert does not fit on the paper\nPlease choose fewer pages or another paper size.");
    return {};
}

void RQTapeInsertPrintView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawInsert(painter, QRectF(rect()), true);
}

// Works in points within bounds; the caller has scaled the painter. toScreen adds the grey
// surround and the warning, neither of which reaches the paper.
void RQTapeInsertPrintView::drawInsert(QPainter& painter, const QRectF& bounds, bool toScreen)
{
    if (!m_printingOptions)
        return;
    const int pages = m_printingOptions->numberOfPages();
    const auto g = RQTapeInsertLayout::geometry(m_printingOptions->tapeInsertSize());
    const QSizeF size = RQTapeInsertLayout::insertSize(m_printingOptions->tapeInsertSize(), pages);
    // On paper 595 wide the smaller card starts at (595 - 184.5) / 2 = 205.25. A card larger than
    // bounds gets a negative offset and overhangs both sides equally.
    const double x0 = bounds.x() + (bounds.width() - size.width()) / 2;
    const double y0 = bounds.y() + (bounds.height() - size.height()) / 2;
    const QRectF insert(x0, y0, size.width(), size.height());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(bounds, toScreen ? QColor::fromRgbF(0.9f, 0.9f, 0.9f) : QColor(Qt::white));
    // Drawn before the card, which covers the warning where the two overlap.
    if (toScreen && !warningText().isEmpty())
        drawWarning(painter, bounds);

    painter.fillRect(insert, Qt::white);
    painter.setPen(QPen(Qt::black, 0.5));
    painter.drawRect(insert);
    painter.setPen(QPen(Qt::gray, 0.5));
    for (int i = 0; i < pages; ++i) {
        // The first line is the lower edge of the header: y0 + 36 on the smaller card, then y0 +
        // 171 for the second panel.
        const double y = y0 + g.headerHeight + i * g.panelHeight;
        painter.drawLine(QPointF(x0, y), QPointF(x0 + g.width, y));
    }

    painter.setPen(Qt::black);
    if (const auto container = videoClipContainer()) {
        const QString title = container->name();
        // The same width as the box below, which starts 10 points in and ends at the card's right
        // edge.
        const int titleSize = RQTapeInsertLayout::maxFontSizeForTitle(title, g.width - 10);
        painter.setFont(systemFont(titleSize));
        painter.drawText(QRectF(x0 + 10, y0 + 8, g.width - 10, g.headerHeight - 8),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
        // Only a tape has recording dates; other containers get the title alone.
        if (const auto* tape = dynamic_cast<const RQVideoSource*>(container.get())) {
            const QString first = RQVideoSourceExporting::firstClipDateRecordedString(*tape);
            // Without a first date the whole line is left out, not just one half of it.
            if (!first.isEmpty()) {
                const QString dates = QStringLiteral("%1 - %2").arg(
                    first, RQVideoSourceExporting::lastClipDateRecordedString(*tape));
                painter.setFont(systemFont(6));
                painter.drawText(QRectF(x0, y0 + g.dateLineOffset, g.width - 10, 8),
                                 Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, dates);
            }
        }
    }

    // Page i of the text in panel i; what needs more panels is cut.
    const QSizeF page = m_document.pageSize();
    for (int i = 0; i < pages; ++i) {
        painter.save();
        painter.translate(x0 + 1, y0 + g.headerHeight + 1 + i * g.panelHeight - i * page.height());
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        // Keeps neighbouring pages out of this panel; the restore below drops both clip and shift
        // before the next one.
        painter.setClipRect(clip);
        m_document.drawContents(&painter, clip);
        painter.restore();
    }
    painter.restore();
}

void RQTapeInsertPrintView::drawWarning(QPainter& painter, const QRectF& bounds)
{
    const QString text = warningText();
    const QFont font = systemFont(10, true);
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const double textHeight = metrics.height() * lines.size();
    const QPixmap image = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32);
    // Icon, gap and widest line are centred as one block; the text then starts at 32 + 5 = 37.
    const double total = 32 + 5 + textWidth;
    const double x = bounds.x() + (bounds.width() - total) / 2;
    painter.setFont(font);
    painter.setPen(Qt::red);
    // Shown twice, near the top and near the bottom edge, with the icon centred on the height of
    // the text.
    for (const double top : {bounds.top() + 10, bounds.bottom() - 30 - textHeight}) {
        painter.drawPixmap(QPointF(x, top + textHeight / 2 - 16), image);
        painter.drawText(QRectF(x + 37, top, textWidth + 1, textHeight), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

// Full page mode puts the painter's origin at the corner of the sheet, which is what fullRect
// measures from; otherwise the printer's margins would shift the card off centre.
bool RQTapeInsertPrintView::printTo(QPrinter& printer)
{
    // The card keeps its size (it is cut to fit the case); it is centred on
    // the paper, so the margins are whatever the paper leaves.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Point);
    // Makes one unit a point: at 600 dots per inch the factor is 600 / 72, about 8.33.
    const double scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    drawInsert(painter, QRectF(QPointF(0, 0), paper.size()), false);
    return painter.end();
}
