/*
 * Turns a set of clips into a re-capture plan and shows it beside the common capture interface.
 * The helper makes the steps and refusals; the controller keeps the steps and a flag telling
 * whether any clip was refused. The step table is refilled whenever clips are set and again on
 * load. The page and button title are picked from the flag on load alone, so the clips have to be
 * set before that.
 */
#include "panels/recapture/RecaptureController.h"

#include "catalog/model/RQVideoSource.h"
#include "panels/recapture/RQRecaptureHelper.h"
#include "panels/recapture/RQRecaptureStep.h"
#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The cast needs owner to be a RecaptureController; buildInterface passes itself.
bool buildRecaptureWindow(RQWindowController& owner)
{
    auto& controller = static_cast<RecaptureController&>(owner);
    auto* window = new QWidget(nullptr, Qt::Window);
    auto* columns = new QHBoxLayout(window);
    auto* left = new QVBoxLayout;
    controller.buildCommonInterface(window, left);
    columns->addLayout(left, 3);

    RecaptureController::RecaptureOutlets& o = controller.recaptureOutlets();
    auto* right = new QVBoxLayout;
    o.rightTabView = new QStackedWidget(window);
    o.clipsTableView = new QTableWidget(0, 2, window);
    o.clipsTableView->setHorizontalHeaderLabels({platform::tr("Step"), platform::tr("Tape")});
    o.cantRecaptureClipsTableView = new QTableWidget(0, 2, window);
    o.cantRecaptureClipsTableView->setHorizontalHeaderLabels({platform::tr("Clip"), platform::tr("Reason")});
    // Pages are numbered in the order added, and windowDidLoad picks them by that number: 0 for
    // the steps, 1 for the refusals.
    o.rightTabView->addWidget(o.clipsTableView);
    o.rightTabView->addWidget(o.cantRecaptureClipsTableView);
    o.recaptureOrContinueButton = new QPushButton(platform::tr("Recapture"), window);
    right->addWidget(o.rightTabView, 1);
    right->addWidget(o.recaptureOrContinueButton);
    columns->addLayout(right, 2);
    controller.setWindow(window);
    return true;
}

} // namespace

bool RecaptureController::buildInterface()
{
    return buildRecaptureWindow(*this);
}

// Defined here because destroying the unique_ptr needs the full RQRecaptureHelper type, which the
// header only declares.
RecaptureController::RecaptureController() = default;
RecaptureController::~RecaptureController() = default;

void RecaptureController::setVideoClipsToRecapture(std::vector<std::shared_ptr<RQVideoClip>> clips)
{
    _recaptureHelper = std::make_unique<RQRecaptureHelper>(std::move(clips));
    _recaptureSteps = _recaptureHelper->generateStepsForRecapture();
    _atLeastOneClipCouldNotBeRecaptured = !_recaptureHelper->clipsThatCouldNotBeRecaptured().empty();
    reloadSteps();
}

void RecaptureController::windowDidLoad()
{
    AbstractCaptureController::windowDidLoad();
    RecaptureOutlets& o = m_recaptureOutlets;
    o.rightTabView->setCurrentIndex(_atLeastOneClipCouldNotBeRecaptured ? 1 : 0);
    if (_atLeastOneClipCouldNotBeRecaptured)
        o.recaptureOrContinueButton->setText(platform::tr("Continue"));
    reloadSteps();
}

void RecaptureController::reloadSteps()
{
    QTableWidget* table = m_recaptureOutlets.clipsTableView;
    // Null until the interface is built; windowDidLoad then fills the table.
    if (!table)
        return;
    table->setRowCount(static_cast<int>(_recaptureSteps.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const RQRecaptureStep& step = *_recaptureSteps[row];
        // The table owns its items, and setItem deletes the one it replaces.
        table->setItem(row, 0, new QTableWidgetItem(step.stepName()));
        table->setItem(row, 1, new QTableWidgetItem(step.videoTape() ? step.videoTape()->name() : QString()));
    }
}
