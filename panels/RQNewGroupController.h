#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "widgets/RQWindowController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

class RQMainWindowAccess;
class QDialog;

// The New Group sheet on the main window: makes a clip group inside the
// selected tape or clip group (tag 1), or just before the selected clip group
// in its parent (tag 2, not offered for a tape), optionally with the selected
// clips, then selects it or scrolls it into view.
//
// Interface "NewGroupWindow.nib", built when the controller is created. The
// controller owns itself: create it with create<RQNewGroupController>(main),
// set the clips and the container, call displayNewGroupSheet() and keep no
// pointer; it goes when its sheet ends. Main thread only.
class RQNewGroupController : public RQWindowController {
    Q_OBJECT

public:
    enum Placement { InsideContainer = 1, BesideContainer = 2 };

    struct Outlets {
        QPushButton* createButton = nullptr;
        QLineEdit* groupNameTF = nullptr;
        // The placement choices, by id (Placement).
        QButtonGroup* radioButtonMatrix = nullptr;
        QCheckBox* selectGroupAfterCreatingSwitch = nullptr;
        QCheckBox* addSelectedClipsToGroupSwitch = nullptr;
        QToolButton* helpButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    explicit RQNewGroupController(RQMainWindowAccess& mainWindowController);
    ~RQNewGroupController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("NewGroupWindow.nib"); }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return true; }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }

    // Keeps the container and sets up the placement choices for it.
    void setSelectedVideoClipContainer(const RQVideoClipContainerPtr& container);
    void setSelectedVideoClips(const RQVideoClipList& clips);
    // Without a container: assertion failure.
    void displayNewGroupSheet();
    QWidget* mainWindow() const;
    void windowDidLoad() override;

    // Actions.
    void createClicked();
    void cancelClicked();
    void showHelp();
    void newGroupWindowDidEnd(int returnCode);

    const Outlets& outlets() const { return m_outlets; }
    QDialog* sheet() const;
    // For the interface builder only.
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }

private:
    void createGroup();
    void cleanupIvars();
    void enableOrDisableOptionsDependingUponSelectedContainer();

    RQMainWindowAccess& m_mainWindowController;
    Outlets m_outlets;
    RQVideoClipContainerPtr m_selectedVideoClipContainer;
    RQVideoClipList m_selectedVideoClips;
};
