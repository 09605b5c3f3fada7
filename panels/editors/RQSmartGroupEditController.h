#pragma once

#include "catalog/search/RQCompoundCondition.h"
#include "widgets/RQWindowController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <vector>

class RQMainWindowAccess;
class MultiConditionView;
class QDialog;
class RQSingleConditionController;
class RQSmartClipGroup;

// The sheet on the main window in which the user makes a new smart group or
// changes one: its name, whether all or any of its conditions must hold, and
// one row per condition. The sheet works on a copy of the group's conditions;
// OK hands the copy to the group (adding a new group to the catalog first)
// and renames it when a name was typed, Cancel changes nothing.
//
// Interface "SmartGroupEditWindow", built when the controller is created. The
// controller owns itself: create it with create<RQSmartGroupEditController>(main),
// give it a group (setSmartClipGroup or createAndEditNewSmartClipGroup), call
// displaySheet() and keep no pointer. Main thread only.
class RQSmartGroupEditController : public RQWindowController {
    Q_OBJECT

public:
    struct Outlets {
        MultiConditionView* multiConditionView = nullptr;
        QToolButton* helpButton = nullptr;
        // Item 0: any condition must hold; item 1: all of them.
        QComboBox* anyAllPopUp = nullptr;
        QLineEdit* groupNameTF = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    // The sheet's height for a number of rows; the first layout adds the one-time adjustment.
    static int sheetHeightForRows(int rows, float oneTimeAdjustment);

    explicit RQSmartGroupEditController(RQMainWindowAccess& mainWindowController);
    ~RQSmartGroupEditController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("SmartGroupEditWindow"); }
    bool loadsNibWhenControllerCreated() const override { return true; }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    bool buildInterface() override;

    void createAndEditNewSmartClipGroup();
    void setSmartClipGroup(const std::shared_ptr<RQSmartClipGroup>& group);
    std::shared_ptr<RQSmartClipGroup> smartClipGroup() const { return m_smartClipGroup; }
    bool isNewSmartGroup() const { return m_isNewSmartGroup; }
    QWidget* mainWindow() const;
    // Without a group: assertion failure.
    void displaySheet();

    // Actions.
    void okButtonClicked();
    void cancelButtonClicked();
    void showHelp();
    void anyAllPopUpChanged();
    void sheetDidEnd(int returnCode);

    // Called by the rows.
    void addNewConditionUsingCondition(const RQSmartConditionPtr& condition);
    void removeCondition(const RQSmartConditionPtr& condition);
    void replaceCondition(const RQSmartConditionPtr& old, const RQSmartConditionPtr& replacement);
    // The keyword store of the main window's catalog, for keyword conditions.
    void prepareCondition(const RQSmartConditionPtr& condition) const;

    const Outlets& outlets() const { return m_outlets; }
    RQCompoundConditionPtr workingCopy() const { return m_conditionCopyFromSmartGroup; }
    const std::vector<std::unique_ptr<RQSingleConditionController>>& conditionControllers() const
    {
        return m_singleConditionControllers;
    }
    QDialog* sheet() const;
    // The height the last layout gave the sheet.
    int laidOutHeight() const { return m_laidOutHeight; }

private:
    int indexOfConditionController(const RQSmartConditionPtr& condition) const;
    void createConditionControllers();
    void updateConditionView();
    void endSheet(int returnCode);

    RQMainWindowAccess& m_mainWindowController;
    Outlets m_outlets;
    std::shared_ptr<RQSmartClipGroup> m_smartClipGroup;
    bool m_isNewSmartGroup = false;
    RQCompoundConditionPtr m_conditionCopyFromSmartGroup;
    std::vector<std::unique_ptr<RQSingleConditionController>> m_singleConditionControllers;
    float m_oneTimeHeightAdjustment = 24.0f;
    int m_laidOutHeight = 0;
};
