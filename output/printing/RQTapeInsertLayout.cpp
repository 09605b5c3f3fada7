/*
 * Works out the sizes of a tape insert and fills a text document with its clip list. buildText
 * first merges neighbouring clips into runs, then writes one entry per run, taking number and
 * duration from the run and the other values from its first clip. The sizes know nothing of the
 * text: whether it fits the panels is for the caller to check from the document's page count.
 */
#include "output/printing/RQTapeInsertLayout.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/RQLogger.h"
#include "output/printing/RQTapeInsertPrintingOptions.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace RQTapeInsertLayout {

namespace {

// Sizes are pixel sizes in a coordinate system of points, so the layout is
// the same on the screen and on any printer.
QTextCharFormat style(double size, bool bold = false, const QColor& color = {})
{
    QFont font = QApplication::font();
    // Fractions are cut, so 6.5 would give 6.
    font.setPixelSize(int(size));
    font.setBold(bold);
    QTextCharFormat format;
    format.setFont(font);
    // Without a colour the format sets no foreground and the text is drawn in the default one.
    if (color.isValid())
        format.setForeground(color);
    return format;
}

struct Styles {
    QTextCharFormat clipNumber = style(6);
    QTextCharFormat clipName = style(6, true, Qt::blue);
    QTextCharFormat duration = style(5, false, QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    QTextCharFormat timecode = style(5, false, Qt::gray);
    QTextCharFormat description = style(6);
    QTextCharFormat keywords = style(6);
    QTextCharFormat groupTitle = style(7, true, Qt::black);
    QTextCharFormat clipSummary = style(7, true, Qt::black);
};

// Built at the first call and then kept, so a later change of the application's font does not
// reach these styles.
const Styles& styles()
{
    static const Styles shared;
    return shared;
}

} // namespace

// Only 0 selects the smaller card; any other value gives the larger one.
Geometry geometry(int tapeInsertSize)
{
    if (tapeInsertSize == 0)
        return {184.5, 36.0, 135.0, 26.0};
    return {265.5, 40.5, 175.0, 30.0};
}

// Size 0 with 2 pages is 184.5 wide and 36 + 2 × 135 = 306 high.
QSizeF insertSize(int tapeInsertSize, int pages)
{
    const Geometry g = geometry(tapeInsertSize);
    return {g.width, g.headerHeight + pages * g.panelHeight};
}

// Only neighbours are merged: the names A, A, B, A give the runs 1-2, 3 and 4. Empty pointers are
// skipped without taking a number, and they do not split a run.
std::vector<Run> groupClipsIntoRuns(const RQVideoClipList& clips, bool byDescription, bool byKeywords)
{
    std::vector<Run> runs;
    // Names must always match. Description and keywords count only when asked for, so clips that
    // differ in a field left out still merge.
    auto sameValues = [&](const RQVideoClip& a, const RQVideoClip& b) {
        return a.name() == b.name() &&
               (!byDescription || a.clipDescriptionNewlinesRemoved() == b.clipDescriptionNewlinesRemoved()) &&
               (!byKeywords || a.keywordsForDisplay() == b.keywordsForDisplay());
    };
    int number = 1;
    RQVideoClipPtr previous;
    for (const RQVideoClipPtr& clip : clips) {
        if (!clip)
            continue;
        // A previous clip means that a run has been pushed, so runs.back() is valid here.
        if (previous && sameValues(*previous, *clip)) {
            runs.back().count += 1;
            runs.back().durationSum += clip->durationInSeconds();
        } else {
            runs.push_back({number, 1, clip, clip->durationInSeconds()});
        }
        previous = clip;
        ++number;
    }
    RQLogger::appendln(
        QStringLiteral("%1 clips were grouped into %2 groups").arg(number - 1).arg(runs.size()));
    return runs;
}

QString entryNumberText(const Run& run)
{
    // Both ends are included: first number 3 with 3 clips ends at 3 + 3 - 1 = 5.
    if (run.count <= 1)
        return QStringLiteral("%1.").arg(run.firstNumber);
    return QStringLiteral("%1-%2.").arg(run.firstNumber).arg(run.firstNumber + run.count - 1);
}

// The first test is negated so that NaN, which fails every comparison, gives 0 like a negative sum
// does. An ordinary 89.9 becomes 89.
qint32 runDurationSeconds(const Run& run)
{
    // A damaged clip may store an enormous or invalid duration.
    if (!(run.durationSum >= 0))
        return 0;
    // As a float the limit rounds up to 2147483648, the first value that no longer fits, so >=
    // keeps the cast below in range.
    if (run.durationSum >= float(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(run.durationSum);
}

int maxFontSizeForTitle(const QString& title, double availableWidth, const TitleMeasure& width)
{
    const TitleMeasure measure = width ? width : [](const QString& text, int size) {
        QFont font = QApplication::font();
        font.setPixelSize(size);
        return QFontMetricsF(font).horizontalAdvance(text);
    };
    // Goes from large to small and stops at the first fit. The fallback 5 is not measured, so a
    // very long title can still be wider than the space.
    for (int size = 16; size >= 6; --size) {
        if (measure(title, size) <= availableWidth)
            return size;
    }
    return 5;
}

void buildText(QTextDocument& document, const RQVideoClipContainer& container,
               const RQTapeInsertPrintingOptions& options)
{
    const Styles& s = styles();
    document.clear();
    QTextCursor cursor(&document);
    // Groups the insertions into one edit, so the document is not laid out anew after each of
    // them.
    cursor.beginEditBlock();
    const RQVideoClipContainerList children = container.clipContainers();
    if (options.includeClipGroupSummary() && !children.empty()) {
        cursor.insertText(platform::tr("Clip Summary: "), s.clipSummary);
        QStringList names;
        for (const auto& child : children)
            names << child->name();
        cursor.insertText(names.join(QStringLiteral(", ")), s.groupTitle);
        cursor.insertText(QStringLiteral("\n"), s.groupTitle);
    }
    // Grouping gets the same two options that decide what is printed below, so clips whose shown
    // description or keywords differ keep separate entries.
    const auto runs =
        groupClipsIntoRuns(container.allClips(), options.includeClipDescription(), options.includeKeywords());
    for (const Run& run : runs) {
        const RQVideoClip& clip = *run.firstClip;
        cursor.insertText(entryNumberText(run), s.clipNumber);
        cursor.insertText(QLatin1Char(' ') + clip.name() + QLatin1Char(' '), s.clipName);
        // Timecode plays no part in the grouping; an entry for several clips shows where its first
        // one starts.
        if (options.includeTimecode() && clip.hasTimecodeIn())
            cursor.insertText(
                QStringLiteral(" [%1]").arg(RQVideoClipExporting::timecodeInNoFramesString(clip)),
                s.timecode);
        if (options.includeDuration())
            cursor.insertText(QLatin1Char(' ') +
                                  RQUserDisplayValues::shortFormatStringForDuration(runDurationSeconds(run)),
                              s.duration);
        if (options.includeClipDescription())
            cursor.insertText(QLatin1Char(' ') + clip.clipDescriptionNewlinesRemoved(), s.description);
        if (options.includeKeywords())
            cursor.insertText(QLatin1Char(' ') + clip.keywordsForDisplay(), s.keywords);
        // Entries run on in one paragraph, parted only by blanks, to save room on the card.
        cursor.insertText(QStringLiteral(" "), s.clipName);
    }
    cursor.endEditBlock();
}

} // namespace RQTapeInsertLayout
