/*
 * Declares the controller that owns the insert options and ties them to an options panel and a
 * preview. Both widgets are created lazily and held by QPointer, so they may be null before the
 * first request and again after a parent has destroyed them.
 */
#pragma once

#include "output/printing/RQAbstractPrintingController.h"
#include "output/printing/RQTapeInsertOuterPrintView.h"
#include "output/printing/RQTapeInsertPrintView.h"
#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QSet>
#include <QSizeF>

#include <memory>

class QCheckBox;
class QComboBox;
class QSpinBox;
class RQTapeInsertPrintingOptions;
class RQVideoClip;

// The tape insert print type: its options panel (insert size, panels, and the
// five switches of what each entry shows), the insert preview, and printing.
// Follows the container and its displayed clips: a rename shows at once.
class RQTapeInsertPrintingController : public RQAbstractPrintingController {
    Q_OBJECT

public:
    // The panel's controls, all null until optionsPanel() has run. The panel owns them, so these
    // plain pointers are valid only as long as it lives.
    struct Outlets {
        QComboBox* tapeSizePopUp = nullptr;
        QSpinBox* numberOfPagesField = nullptr;
        QCheckBox* includeTimecodeCheckbox = nullptr;
        QCheckBox* includeDurationCheckbox = nullptr;
        QCheckBox* includeDescriptionCheckbox = nullptr;
        QCheckBox* includeKeywordsCheckbox = nullptr;
        QCheckBox* showClipGroupSummaryCheckbox = nullptr;
    };

    explicit RQTapeInsertPrintingController(QObject* parent = nullptr);
    ~RQTapeInsertPrintingController() override;

    const std::shared_ptr<RQTapeInsertPrintingOptions>& printingOptions() const { return m_printingOptions; }
    const Outlets& outlets() const { return m_outlets; }
    // Null until printView() or pagesView() has been called.
    RQTapeInsertPrintView* insertView() const { return m_printView; }

    void setVideoClipContainer(const RQVideoClipContainerPtr& container) override;
    void setPaperSize(const QSizeF& paper);
    QWidget* optionsPanel() override;
    QWidget* printView() override;
    void printViewNowInScrollView(QScrollArea* scrollArea) override;
    void controllerWillBecomeActive() override;

    // The sender must be one of the outlets for an option to change.
    void optionChanged(QObject* sender);

protected:
    RQPrintView* pagesView() override;

private:
    void updateControls();
    void observeClips();

    std::shared_ptr<RQTapeInsertPrintingOptions> m_printingOptions;
    Outlets m_outlets;
    QPointer<QWidget> m_panel;
    QPointer<RQTapeInsertOuterPrintView> m_outerView;
    QPointer<RQTapeInsertPrintView> m_printView;
    // In points, 72 to the inch: 612 x 792 is 8.5 x 11 inches.
    QSizeF m_paperSize{612, 792};
    platform::ObserverToken m_containerObserver;
    platform::ObserverToken m_clipObserver;
    // Used for comparing addresses only; the pointers keep no clip alive and must not be
    // dereferenced.
    QSet<const RQVideoClip*> m_observedClips;
};
