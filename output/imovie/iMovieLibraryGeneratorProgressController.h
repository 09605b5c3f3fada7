#pragma once

#include "output/imovie/iMovieEventGenerator.h"

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

// The progress sheet of one iMovie run: heading, progress bar, status line
// ("Processing %d of %d clips, %d errors") and Cancel. It listens to the
// generator for its run only: it stops listening when the run ends or when
// it goes. Belongs to the events window's controller. Main thread only.
class iMovieLibraryGeneratorProgressController : public QObject, public iMovieEventGeneratorListener {
    Q_OBJECT

public:
    explicit iMovieLibraryGeneratorProgressController(QObject* parent = nullptr);
    ~iMovieLibraryGeneratorProgressController() override;

    void setiMovieEventGenerator(iMovieEventGenerator* generator);
    // Shows the sheet on the window and starts the run.
    void showProgressSheetOnWindow(QWidget* window);
    void cancel();
    // Runs once the sheet has ended (after the run's last notice).
    void setSheetDidEnd(std::function<void()> didEnd) { m_didEnd = std::move(didEnd); }

    void didGenerateClip(const RQVideoClipPtr& clip) override;
    void didFailToGenerateClip(const RQVideoClipPtr& clip, const QString& error) override;
    void didCanceliMovieGeneration() override;
    void didCompleteiMovieGeneration() override;

    QDialog* sheet() const { return m_sheet; }
    QLabel* statusTF() const { return m_statusTF; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    const QStringList& errorStrings() const { return m_errorStrings; }

private:
    void updateStatus();
    void endSheet();

    QPointer<iMovieEventGenerator> m_generator;
    QPointer<QDialog> m_sheet;
    QPointer<QLabel> m_generatingReferenceTF;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QLabel> m_statusTF;
    int m_numClipsToProcess = 0;
    int m_numSuccessful = 0;
    QStringList m_errorStrings;
    std::function<void()> m_didEnd;
};
