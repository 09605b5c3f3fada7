#pragma once

#include "widgets/RQWindowController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <memory>

class RQMainWindowAccess;
class QDialog;
class RQMasterCatalog;

// The New Tape sheet on the main window: the user chooses a tape type and a
// length and types a name; Create makes the tape in the catalog, puts it into
// the tape group in use (the selected tape's group, else the selected tape
// group, else the ungrouped tapes) and selects it. The last chosen type and
// length are kept in the user defaults and chosen again next time.
//
// Interface "NewTapeWindow", built when the controller is created. The
// controller owns itself: create it with create<RQNewTapeController>(main),
// set the catalog, call displayNewTapeSheet() and keep no pointer; it goes
// when its sheet ends. Main thread only.
class RQNewTapeController : public RQWindowController {
    Q_OBJECT

public:
    struct Outlets {
        QComboBox* tapeTypePopup = nullptr;
        QComboBox* tapeLengthPopup = nullptr;
        QLineEdit* tapeNameTF = nullptr;
        QToolButton* helpButton = nullptr;
        QPushButton* createButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    static QString lastChosenVideoTapeTypeKey() { return QStringLiteral("LastChosenVideoTapeType"); }
    static QString lastChosenVideoTapeLengthKey() { return QStringLiteral("LastChosenVideoTapeLength"); }

    explicit RQNewTapeController(RQMainWindowAccess& mainWindowController);
    ~RQNewTapeController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("NewTapeWindow"); }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return true; }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }

    void setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog);
    // Without a catalog: assertion failure.
    void displayNewTapeSheet();
    QWidget* mainWindow() const;
    void windowDidLoad() override;

    // Actions.
    void createButtonClicked();
    void cancelButtonClicked();
    void showHelp();
    void newTapeWindowDidEnd(int returnCode);

    const Outlets& outlets() const { return m_outlets; }
    QDialog* sheet() const;
    // For the interface builder only.
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }

private:
    void endSheet(int returnCode);
    void createTape();

    RQMainWindowAccess& m_mainWindowController;
    Outlets m_outlets;
    std::shared_ptr<RQMasterCatalog> m_masterCatalog;
};
