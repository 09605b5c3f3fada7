#pragma once

#include "output/printing/RQPrintView.h"
#include "platform/NotificationCenter.h"

#include <QTextDocument>

#include <memory>

class RQTapeInsertPrintingOptions;

// A tape insert, laid out and drawn for the preview and for printing: the
// header with the container's name (its size fitted to the width) and dates,
// and the panels through which one text flows, page i of the text in panel i.
// When the text needs more panels than there are, or the insert is taller
// than the paper, a warning shows on screen; it never prints.
//
// Follows its options' change notice and rebuilds its text when told the
// clips changed (updateText). Main thread only.
class RQTapeInsertPrintView : public RQPrintView {
    Q_OBJECT

public:
    explicit RQTapeInsertPrintView(QWidget* parent = nullptr);

    // Must not be null.
    void setTapeInsertOptions(const std::shared_ptr<RQTapeInsertPrintingOptions>& options);
    const std::shared_ptr<RQTapeInsertPrintingOptions>& tapeInsertOptions() const
    {
        return m_printingOptions;
    }
    void setVideoClipContainer(const RQVideoClipContainerPtr& container) override;
    void updateText();

    // The paper the insert goes on, in points (the margins are ours to choose).
    void setPaperSize(const QSizeF& paper);
    bool displayTooMuchTextWarning() const { return m_displayTooMuchTextWarning; }
    bool insertFitsPaper() const;
    // The text the on-screen warning shows; empty when none shows.
    QString warningText() const;
    // Panels the text needs (at least one).
    int pagesNeeded() const;
    const QTextDocument& document() const { return m_document; }

    // Draws the insert centred in bounds; the warning only when toScreen.
    void drawInsert(QPainter& painter, const QRectF& bounds, bool toScreen);
    bool printTo(QPrinter& printer) override;

    // The smallest margin kept on each side of the paper.
    static constexpr double minimumPaperMargin = 20.0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void printOptionsDidChange();
    void setDisplayTooMuchTextWarning(bool display);
    void drawWarning(QPainter& painter, const QRectF& bounds);

    std::shared_ptr<RQTapeInsertPrintingOptions> m_printingOptions;
    QTextDocument m_document;
    QSizeF m_paperSize{612, 792};
    bool m_displayTooMuchTextWarning = false;
    platform::ObserverToken m_optionsObserver;
};
