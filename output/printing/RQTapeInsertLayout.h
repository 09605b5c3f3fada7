#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QTextDocument;
class RQTapeInsertPrintingOptions;

// The arithmetic of a tape insert, the folded card in a tape's case: a header
// strip with the container's name and dates over one to four equal panels
// that hold a running list of the clips. Points throughout (72 per inch).
// Pure functions, any thread, except buildText (main thread: it reads clips).
namespace RQTapeInsertLayout {

struct Geometry {
    double width;        // W
    double headerHeight; // T
    double panelHeight;  // P
    double dateLineOffset;
};
Geometry geometry(int tapeInsertSize);
// W × (T + pages × P).
QSizeF insertSize(int tapeInsertSize, int pages);

// Clips that follow each other with equal grouping values form one entry.
struct Run {
    int firstNumber = 1; // position of its first clip, from 1
    int count = 0;
    RQVideoClipPtr firstClip;
    float durationSum = 0; // seconds, summed as the clips store them
};
std::vector<Run> groupClipsIntoRuns(const RQVideoClipList& clips, bool byDescription, bool byKeywords);
// "3." for one clip, "3-5." for several.
QString entryNumberText(const Run& run);
// The run's duration cut to whole seconds.
qint32 runDurationSeconds(const Run& run);

// The largest title size from 16 points down to 6 that fits the width; 5
// when none does. `width` measures the title at a size.
using TitleMeasure = std::function<double(const QString& title, int pointSize)>;
int maxFontSizeForTitle(const QString& title, double availableWidth, const TitleMeasure& width = {});

// The panels' text for the container under the options: the group summary,
// then one entry per run. Replaces the document's content.
void buildText(QTextDocument& document, const RQVideoClipContainer& container,
               const RQTapeInsertPrintingOptions& options);

} // namespace RQTapeInsertLayout
