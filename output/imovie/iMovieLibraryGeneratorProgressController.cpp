/*
 * Runs one generation behind a window-modal sheet. The generator is handed over first; showing the
 * sheet then resets the counts, opens it and starts the run. From there the generator's notices
 * drive everything: a clip notice raises a count and redraws the bar and status line, and a cancel
 * or completion notice ends the sheet. Cancelling only asks the generator to stop, so the sheet
 * stays up until that last notice arrives.
 */
#include "output/imovie/iMovieLibraryGeneratorProgressController.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/support/RQLogger.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Escape and the close box cancel the run; the sheet ends with the run.
class ProgressSheet : public QDialog {
public:
    ProgressSheet(QWidget* parent, iMovieLibraryGeneratorProgressController& controller)
        : QDialog(parent), m_controller(controller)
    {
    }
    // The base reject() is not called, as it would hide the sheet while the run is still stopping;
    // endSheet() closes it through done(), which does not come back here.
    void reject() override { m_controller.cancel(); }

private:
    iMovieLibraryGeneratorProgressController& m_controller;
};

} // namespace

iMovieLibraryGeneratorProgressController::iMovieLibraryGeneratorProgressController(QObject* parent)
    : QObject(parent)
{
}

iMovieLibraryGeneratorProgressController::~iMovieLibraryGeneratorProgressController()
{
    if (m_generator && m_generator->hasProgressListener(this))
        m_generator->removeProgressListener(this);
    // The sheet is a child of the window, not of this controller, and holds a reference to it, so
    // it must not outlive it. If the window has already destroyed the sheet, the QPointer is null
    // and the delete does nothing.
    delete m_sheet;
}

void iMovieLibraryGeneratorProgressController::setiMovieEventGenerator(iMovieEventGenerator* generator)
{
    m_generator = generator;
    // Setting the same generator twice must not register twice, or one clip could be counted
    // twice.
    if (generator && !generator->hasProgressListener(this))
        generator->addProgressListener(this);
}

void iMovieLibraryGeneratorProgressController::showProgressSheetOnWindow(QWidget* window)
{
    if (!m_generator)
        return;
    auto* sheet = new ProgressSheet(window, *this);
    sheet->setObjectName(QStringLiteral("iMovieGeneratorProgressWindow"));
    sheet->setWindowModality(Qt::WindowModal);
    m_generatingReferenceTF = new QLabel(sheet);
    m_progressIndicator = new QProgressBar(sheet);
    m_statusTF = new QLabel(sheet);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &iMovieLibraryGeneratorProgressController::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(m_generatingReferenceTF);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_statusTF);
    layout->addLayout(buttons);
    sheet->resize(420, 140);
    m_sheet = sheet;

    m_numClipsToProcess = m_generator->numberOfClipsToProcess();
    m_numSuccessful = 0;
    m_errorStrings.clear();
    // With no clips the range would be 0 to 0, which QProgressBar shows as a busy indicator, so
    // the maximum is at least 1.
    m_progressIndicator->setRange(0, std::max(m_numClipsToProcess, 1));
    m_progressIndicator->setValue(0);
    m_generatingReferenceTF->setText(
        QStringLiteral("Generating clips for %1 tapes:").arg(m_generator->numberOfVideoTapes()));
    m_statusTF->clear();
    sheet->open();
    // Comes last so that a notice sent during this call already finds the widgets made and the
    // counts reset.
    m_generator->generateEventClips();
}

void iMovieLibraryGeneratorProgressController::cancel()
{
    if (m_generator)
        m_generator->cancel();
}

void iMovieLibraryGeneratorProgressController::didGenerateClip(const RQVideoClipPtr&)
{
    ++m_numSuccessful;
    updateStatus();
}

void iMovieLibraryGeneratorProgressController::didFailToGenerateClip(const RQVideoClipPtr& clip,
                                                                     const QString& error)
{
    m_errorStrings << QStringLiteral("Clip '%1' - %2")
                          .arg(clip ? clip->name() : QString(),
                               error.isEmpty() ? QStringLiteral("An unknown error occurred") : error);
    updateStatus();
}

void iMovieLibraryGeneratorProgressController::updateStatus()
{
    // Failures count as processed too: 7 successes and 2 errors out of 10 clips give "Processing 9
    // of 10 clips, 2 errors". The bar's value is capped because QProgressBar ignores values above
    // its maximum.
    const int processed = m_numSuccessful + int(m_errorStrings.size());
    if (m_progressIndicator)
        m_progressIndicator->setValue(std::min(processed, m_progressIndicator->maximum()));
    if (m_statusTF)
        m_statusTF->setText(QStringLiteral("Processing %1 of %2 clips, %3 errors")
                                .arg(processed)
                                .arg(m_numClipsToProcess)
                                .arg(m_errorStrings.size()));
}

void iMovieLibraryGeneratorProgressController::didCanceliMovieGeneration()
{
    RQLogger::appendln(QStringLiteral("did CANCEL imovie generation.."));
    endSheet();
}

void iMovieLibraryGeneratorProgressController::didCompleteiMovieGeneration()
{
    endSheet();
}

void iMovieLibraryGeneratorProgressController::endSheet()
{
    // The run is over: this sheet hears no more notices.
    if (m_generator && m_generator->hasProgressListener(this))
        m_generator->removeProgressListener(this);
    // The sheet goes with this controller (at the next run or with the window).
    if (m_sheet)
        m_sheet->done(1);
    // By now the listener is removed and the sheet closed, while the error strings are still there
    // for the callback to read.
    if (m_didEnd)
        m_didEnd();
}
