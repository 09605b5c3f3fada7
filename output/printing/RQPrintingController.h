#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "widgets/RQWindowController.h"

#include <QPrinter>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class RQAbstractPrintingController;
class RQContactSheetPrintingController;
class RQTapeInsertPrintingController;

// The print window for one tape or group: the print type (a tape insert or a
// contact sheet) with its options and a live preview of the page; Print asks
// for a printer (a PDF file will do) and prints the current type page for page
// as previewed. The chosen type is remembered ("LastChosenPrintingTab").
//
// Interface "PrintWindow". The controller owns itself: create it with
// create<RQPrintingController>(container) (no container: nothing is made, the
// result is null), call showWindow() and keep no pointer; it goes when its
// window closes. Main thread only.
class RQPrintingController : public RQWindowController {
    Q_OBJECT

public:
    enum PrintType { TapeInsertType = 0, ContactSheetType = 1 };
    struct Outlets {
        QComboBox* printTypePopUp = nullptr;
        QStackedWidget* optionsTabView = nullptr;
        QScrollArea* previewScrollView = nullptr;
        QToolButton* helpButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* printButton = nullptr;
    };

    static QString lastChosenPrintingTabKey() { return QStringLiteral("LastChosenPrintingTab"); }
    // Asks for the printer before printing; false cancels. Tests replace it.
    using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* window)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);
    // The help page of the window; nothing when unset.
    static std::function<void()>& displayPrintWindowHelpPage();

    // Null without a container.
    static RQPrintingController* createForContainer(const RQVideoClipContainerPtr& container);

    explicit RQPrintingController(RQVideoClipContainerPtr container);
    ~RQPrintingController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("PrintWindow"); }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return true; }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    QString windowFrameAutosaveName() const override { return QStringLiteral("Printing Window"); }
    void windowDidLoad() override;

    const Outlets& outlets() const { return m_outlets; }
    RQTapeInsertPrintingController* tapeInsertController() const { return m_tapeInsertController; }
    RQContactSheetPrintingController* contactSheetController() const { return m_contactSheetController; }
    RQAbstractPrintingController* currentPrintingController() const { return m_currentPrintingController; }
    QPrinter& printer() { return m_printer; }

    // Actions.
    void printTypeChanged(int index);
    // Prints the current type after the print dialog; false when cancelled or failed.
    bool print();
    void cancel();
    void showHelp();

    // For the interface builder.
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }

private:
    void showCurrentPrintView();

    RQVideoClipContainerPtr m_clipContainer;
    Outlets m_outlets;
    QPrinter m_printer{QPrinter::HighResolution};
    RQTapeInsertPrintingController* m_tapeInsertController = nullptr;
    RQContactSheetPrintingController* m_contactSheetController = nullptr;
    RQAbstractPrintingController* m_currentPrintingController = nullptr;
};
