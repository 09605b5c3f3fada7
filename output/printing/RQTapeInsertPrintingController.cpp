/*
 * Connects the options panel, the shared options object and the insert preview. A user's edit goes
 * from a widget through optionChanged() into the options, whose change notice the print view
 * follows, and updateControls() then reads the options back into the widgets. Changes to the
 * container or its displayed clips arrive as notices and make the view rebuild its text. Panel and
 * views are built on first request, so a container or paper size set earlier is kept and handed
 * over when printView() creates them.
 */
#include "output/printing/RQTapeInsertPrintingController.h"

#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "output/printing/RQTapeInsertOuterPrintView.h"
#include "output/printing/RQTapeInsertPrintView.h"
#include "output/printing/RQTapeInsertPrintingOptions.h"
#include "platform/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

RQTapeInsertPrintingController::RQTapeInsertPrintingController(QObject* parent)
    : RQAbstractPrintingController(parent), m_printingOptions(RQTapeInsertPrintingOptions::create())
{
}

RQTapeInsertPrintingController::~RQTapeInsertPrintingController()
{
    // The inner print view is a child of the outer one and goes with it. If a parent widget has
    // already destroyed the outer view, the QPointer is null and the delete does nothing.
    delete m_outerView.data();
}

QWidget* RQTapeInsertPrintingController::optionsPanel()
{
    // Built once and then reused. Should the host destroy the panel, the QPointer turns null and
    // the next call builds a new one.
    if (m_panel)
        return m_panel;
    m_panel = new QWidget;
    Outlets o;
    o.tapeSizePopUp = new QComboBox(m_panel);
    // The item data, not the position, is the value passed to setTapeInsertSize(). A further size
    // needs its own data value here and a higher maximumTapeInsertSize, or the setter clamps it: 2
    // would become 1.
    o.tapeSizePopUp->addItem(platform::tr("MiniDV cassette"), 0);
    o.tapeSizePopUp->addItem(platform::tr("8mm, Hi8 and Digital8 cassette"), 1);
    o.numberOfPagesField = new QSpinBox(m_panel);
    // The same 1 to 4 that the options clamp to, so the field cannot offer a count that the setter
    // would alter.
    o.numberOfPagesField->setRange(1, 4);
    o.includeTimecodeCheckbox = new QCheckBox(platform::tr("Timecode"), m_panel);
    o.includeDurationCheckbox = new QCheckBox(platform::tr("Duration"), m_panel);
    o.includeDescriptionCheckbox = new QCheckBox(platform::tr("Description"), m_panel);
    o.includeKeywordsCheckbox = new QCheckBox(platform::tr("Keywords"), m_panel);
    o.showClipGroupSummaryCheckbox = new QCheckBox(platform::tr("Group summary"), m_panel);
    auto* form = new QFormLayout(m_panel);
    form->addRow(platform::tr("Insert size:"), o.tapeSizePopUp);
    form->addRow(platform::tr("Panels:"), o.numberOfPagesField);
    for (QCheckBox* box : {o.includeTimecodeCheckbox, o.includeDurationCheckbox, o.includeDescriptionCheckbox,
                           o.includeKeywordsCheckbox, o.showClipGroupSummaryCheckbox}) {
        form->addRow(QString(), box);
        // clicked comes from the user only, not from setChecked(), so updateControls() can set the
        // boxes without blocking their signals.
        connect(box, &QCheckBox::clicked, this, [this, box] { optionChanged(box); });
    }
    connect(o.tapeSizePopUp, &QComboBox::activated, this, [this, o] { optionChanged(o.tapeSizePopUp); });
    // Unlike clicked, valueChanged also fires when code sets the value, which is why
    // updateControls() blocks this field's signals.
    connect(o.numberOfPagesField, &QSpinBox::valueChanged, this,
            [this, o] { optionChanged(o.numberOfPagesField); });
    // Must precede updateControls(), which reaches the widgets through m_outlets.
    m_outlets = o;
    updateControls();
    return m_panel;
}

// Copies the options into the widgets. It does nothing before the panel exists, because the
// outlets are null until then.
void RQTapeInsertPrintingController::updateControls()
{
    if (!m_panel)
        return;
    const RQTapeInsertPrintingOptions& options = *m_printingOptions;
    const QSignalBlocker sizeBlocker(m_outlets.tapeSizePopUp);
    const QSignalBlocker pagesBlocker(m_outlets.numberOfPagesField);
    m_outlets.tapeSizePopUp->setCurrentIndex(m_outlets.tapeSizePopUp->findData(options.tapeInsertSize()));
    m_outlets.numberOfPagesField->setValue(options.numberOfPages());
    m_outlets.includeTimecodeCheckbox->setChecked(options.includeTimecode());
    m_outlets.includeDurationCheckbox->setChecked(options.includeDuration());
    m_outlets.includeDescriptionCheckbox->setChecked(options.includeClipDescription());
    m_outlets.includeKeywordsCheckbox->setChecked(options.includeKeywords());
    m_outlets.showClipGroupSummaryCheckbox->setChecked(options.includeClipGroupSummary());
}

// Finds the option by comparing the sender with the outlets and passes the widget's value to the
// matching setter. Any other sender changes no option.
void RQTapeInsertPrintingController::optionChanged(QObject* sender)
{
    RQTapeInsertPrintingOptions& options = *m_printingOptions;
    const Outlets& o = m_outlets;
    if (sender == o.tapeSizePopUp)
        options.setTapeInsertSize(o.tapeSizePopUp->currentData().toInt());
    else if (sender == o.numberOfPagesField)
        options.setNumberOfPages(o.numberOfPagesField->value());
    else if (sender == o.includeTimecodeCheckbox)
        options.setIncludeTimecode(o.includeTimecodeCheckbox->isChecked());
    else if (sender == o.includeDurationCheckbox)
        options.setIncludeDuration(o.includeDurationCheckbox->isChecked());
    else if (sender == o.includeDescriptionCheckbox)
        options.setIncludeClipDescription(o.includeDescriptionCheckbox->isChecked());
    else if (sender == o.includeKeywordsCheckbox)
        options.setIncludeKeywords(o.includeKeywordsCheckbox->isChecked());
    else if (sender == o.showClipGroupSummaryCheckbox)
        options.setIncludeClipGroupSummary(o.showClipGroupSummaryCheckbox->isChecked());
    // One choice can move another: picking size 1 while 4 panels are set brings the count to 3,
    // and the panels field has to show it.
    updateControls();
}

void RQTapeInsertPrintingController::setVideoClipContainer(const RQVideoClipContainerPtr& container)
{
    // The base class goes first, since observeClips() below reads the container back through
    // videoClipContainer().
    RQAbstractPrintingController::setVideoClipContainer(container);
    m_containerObserver.reset();
    if (container)
        m_containerObserver = platform::NotificationCenter::defaultCenter().addObserver(
            container->didChangeNotificationName(),
            [this](const platform::Notification&) {
                // A container change can add or remove displayed clips, so the set is collected
                // anew before the text is rebuilt.
                observeClips();
                if (m_printView)
                    m_printView->updateText();
            },
            std::dynamic_pointer_cast<platform::Object>(container));
    observeClips();
    if (m_printView)
        m_printView->setVideoClipContainer(container);
}

// Replaces the set of clips whose changes matter. The clip observer is registered once for clips
// in general and checks each notice against the current set, so a new container needs no new
// registration.
void RQTapeInsertPrintingController::observeClips()
{
    m_observedClips.clear();
    if (const auto container = videoClipContainer()) {
        for (const auto& clip : container->displayClips())
            m_observedClips.insert(clip.get());
    }
    if (m_clipObserver.isActive())
        return;
    m_clipObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoClipDidChange, [this](const platform::Notification& notice) {
            // A notice can stand for several posting objects; when that list is empty, the single
            // object is used instead. The first displayed clip found is enough, because
            // updateText() serves them all.
            for (const auto& object :
                 notice.postingObjects.empty() ? std::vector{notice.object} : notice.postingObjects) {
                if (m_observedClips.contains(dynamic_cast<const RQVideoClip*>(object.get()))) {
                    if (m_printView)
                        m_printView->updateText();
                    return;
                }
            }
        });
}

void RQTapeInsertPrintingController::setPaperSize(const QSizeF& paper)
{
    // Kept even without a view, so that printView() can apply it later. toSize() rounds to whole
    // pixels: 595.3 x 841.9 gives 595 x 842.
    m_paperSize = paper;
    if (m_printView) {
        m_printView->setPaperSize(paper);
        m_printView->resize(paper.toSize());
        m_outerView->setMinimumSize(paper.toSize());
    }
}

QWidget* RQTapeInsertPrintingController::printView()
{
    if (!m_outerView) {
        m_outerView = new RQTapeInsertOuterPrintView;
        m_outerView->setMinimumSize(m_paperSize.toSize());
        m_printView = new RQTapeInsertPrintView(m_outerView);
        m_printView->resize(m_paperSize.toSize());
        m_printView->setPaperSize(m_paperSize);
        m_printView->setVideoClipContainer(videoClipContainer());
        m_printView->setTapeInsertOptions(m_printingOptions);
    }
    return m_outerView;
}

// Has an effect only once printView() has made the outer view; it passes on the visible area of
// the scroll area, not its whole frame.
void RQTapeInsertPrintingController::printViewNowInScrollView(QScrollArea* scrollArea)
{
    if (m_outerView && scrollArea)
        m_outerView->resizeWithOldSuperviewSize(scrollArea->viewport()->size());
}

void RQTapeInsertPrintingController::controllerWillBecomeActive()
{
    if (m_printView)
        m_printView->updateText();
}

RQPrintView* RQTapeInsertPrintingController::pagesView()
{
    // Called for its side effect: it creates the views if needed, so printing works even when the
    // preview was never shown. The inner view holds the pages, not the outer one returned here.
    printView();
    return m_printView;
}
