/*
 * Runs the sheet that edits a smart group's name and conditions. setSmartClipGroup copies the
 * group's compound condition and builds one row controller per condition; displaySheet then opens
 * the sheet. The copy's conditions, m_singleConditionControllers and the row views are kept in the
 * same order, so one index serves all three, and adding or removing must change them together.
 * Rows edit the copy, and sheetDidEnd hands it to the group only when the sheet ends with 1. Since
 * the rows go into controls made by buildInterface, that has to run before a group is set.
 */
#include "panels/editors/RQSmartGroupEditController.h"

#include "widgets/RQMainWindowAccess.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/search/RQAndCondition.h"
#include "catalog/search/RQKeywordCondition.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQStringCondition.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "panels/RQPanelHelp.h"
#include "panels/editors/MultiConditionView.h"
#include "panels/editors/RQSingleConditionController.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "widgets/RQSheetDialog.h"
#include <QMainWindow>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The same height that RQSingleConditionController::buildView fixes for its view; change both
// together.
constexpr int kRowHeight = 33;
constexpr int kSheetHeightWithoutRows = 130;

} // namespace

// Three rows without an adjustment need 3 * 33 + 130 = 229. The sum is a float and loses its
// fraction.
int RQSmartGroupEditController::sheetHeightForRows(int rows, float oneTimeAdjustment)
{
    return static_cast<int>(rows * kRowHeight + kSheetHeightWithoutRows + oneTimeAdjustment);
}

RQSmartGroupEditController::RQSmartGroupEditController(RQMainWindowAccess& mainWindowController)
    : m_mainWindowController(mainWindowController)
{
}

RQSmartGroupEditController::~RQSmartGroupEditController()
{
    // The rows hold a reference to this controller and delete their views, so they go while its
    // other members still exist.
    m_singleConditionControllers.clear();
}

void RQSmartGroupEditController::init()
{
    RQWindowController::init();
}

bool RQSmartGroupEditController::buildInterface()
{
    auto* sheet = new RQSheetDialog(mainWindow(), [this] { cancelButtonClicked(); });
    sheet->setObjectName(QStringLiteral("smartGroupEditWindow"));
    sheet->setWindowTitle(platform::tr("Smart Group"));
    Outlets o;
    o.groupNameTF = new QLineEdit(sheet);
    o.anyAllPopUp = new QComboBox(sheet);
    // The order matters: index 0 is "any" and 1 is "all" wherever the pop-up is read or set.
    o.anyAllPopUp->addItem(platform::tr("any"));
    o.anyAllPopUp->addItem(platform::tr("all"));
    // Has no parent yet; the scroll area takes ownership in setWidget below.
    o.multiConditionView = new MultiConditionView;
    o.helpButton = new QToolButton(sheet);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    // Keeps Return for OK even when Cancel has the focus.
    o.cancelButton->setAutoDefault(false);
    o.okButton = new QPushButton(platform::tr("OK"), sheet);
    o.okButton->setDefault(true);
    connect(o.helpButton, &QToolButton::clicked, this, &RQSmartGroupEditController::showHelp);
    connect(o.cancelButton, &QPushButton::clicked, this, &RQSmartGroupEditController::cancelButtonClicked);
    connect(o.okButton, &QPushButton::clicked, this, &RQSmartGroupEditController::okButtonClicked);
    connect(o.anyAllPopUp, &QComboBox::activated, this, &RQSmartGroupEditController::anyAllPopUpChanged);
    // Carries the code given to done, so OK and Cancel both end in sheetDidEnd.
    connect(sheet, &QDialog::finished, this, &RQSmartGroupEditController::sheetDidEnd);

    auto* form = new QFormLayout;
    form->addRow(platform::tr("Smart group name:"), o.groupNameTF);
    auto* match = new QHBoxLayout;
    match->addWidget(new QLabel(platform::tr("Match"), sheet));
    match->addWidget(o.anyAllPopUp);
    match->addWidget(new QLabel(platform::tr("of the following conditions:"), sheet));
    match->addStretch();
    auto* scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(o.multiConditionView);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.okButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addLayout(form);
    layout->addLayout(match);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    sheet->resize(640, sheetHeightForRows(1, m_oneTimeHeightAdjustment));
    m_outlets = o;
    setWindow(sheet);
    return true;
}

QWidget* RQSmartGroupEditController::mainWindow() const
{
    return m_mainWindowController.mainWindow();
}

// Null when the window is not a dialog; callers test for it.
QDialog* RQSmartGroupEditController::sheet() const
{
    return qobject_cast<QDialog*>(const_cast<RQSmartGroupEditController*>(this)->window());
}

void RQSmartGroupEditController::createAndEditNewSmartClipGroup()
{
    // Read in sheetDidEnd, which adds the group to the catalog only after OK, so a cancelled new
    // group is never added there.
    m_isNewSmartGroup = true;
    setSmartClipGroup(RQSmartClipGroup::create());
}

void RQSmartGroupEditController::setSmartClipGroup(const std::shared_ptr<RQSmartClipGroup>& group)
{
    // Setting the same group again keeps the edits made so far, which a new copy would discard.
    if (group == m_smartClipGroup)
        return;
    m_smartClipGroup = group;
    const auto top = group ? group->topLevelCondition() : nullptr;
    // A group without conditions starts from an empty "any" compound, which
    // createConditionControllers fills with a first row.
    m_conditionCopyFromSmartGroup = top ? top->copy() : std::make_shared<RQOrCondition>();
    // Must come before updateConditionView, which takes the height from the number of rows.
    createConditionControllers();
    updateConditionView();
    if (m_outlets.groupNameTF)
        m_outlets.groupNameTF->setText(group ? group->name() : QString());
}

// Gives a keyword condition the keyword store of the open catalog and leaves other kinds alone.
// Conditions loaded, copied or swapped into a row pass through here before the row shows them.
void RQSmartGroupEditController::prepareCondition(const RQSmartConditionPtr& condition) const
{
    if (auto keyword = std::dynamic_pointer_cast<RQKeywordCondition>(condition)) {
        if (const auto catalog = m_mainWindowController.masterCatalog())
            keyword->setKeywordHandler(RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(catalog));
    }
}

void RQSmartGroupEditController::createConditionControllers()
{
    // The old views leave the container first, because clearing the list below deletes them along
    // with their controllers.
    for (const auto& row : m_singleConditionControllers) {
        if (row->containerView())
            m_outlets.multiConditionView->removeRowView(row->containerView());
    }
    m_singleConditionControllers.clear();
    // Keeps at least one row on the sheet; without one there would be no + button to start from.
    if (m_conditionCopyFromSmartGroup->conditions().empty())
        m_conditionCopyFromSmartGroup->addToConditions(std::make_shared<RQStringCondition>());
    for (const auto& condition : m_conditionCopyFromSmartGroup->conditions()) {
        prepareCondition(condition);
        auto row = std::make_unique<RQSingleConditionController>(*this);
        row->setSmartCondition(condition);
        // The row is not in the list yet, so the list's size is its position: 0 for the first, 1
        // for the second.
        m_outlets.multiConditionView->insertRowView(row->containerView(),
                                                    static_cast<int>(m_singleConditionControllers.size()));
        m_singleConditionControllers.push_back(std::move(row));
    }
    m_outlets.anyAllPopUp->setCurrentIndex(m_conditionCopyFromSmartGroup->isAndCondition() ? 1 : 0);
}

void RQSmartGroupEditController::updateConditionView()
{
    const int rows = static_cast<int>(m_singleConditionControllers.size());
    m_laidOutHeight = sheetHeightForRows(rows, m_oneTimeHeightAdjustment);
    // The adjustment counts for one layout only; later additions and removals use the plain
    // height.
    m_oneTimeHeightAdjustment = 0;
    // Qt keeps a window's top edge where it is when only the height changes.
    if (QWidget* window = sheet())
        window->resize(window->width(), m_laidOutHeight);
    // The last row cannot be removed, and removeCondition enforces the same limit. This runs after
    // each change in the row count, so going from one row to two enables both buttons.
    for (const auto& row : m_singleConditionControllers)
        row->deleteButtonShouldBeEnabled(rows > 1);
}

void RQSmartGroupEditController::displaySheet()
{
    RQ_ASSERT(m_smartClipGroup, "The smart group must be set before we can display the smart group sheet");
    // open returns at once; the outcome arrives later through the finished signal.
    if (QDialog* dialog = sheet())
        dialog->open();
}

void RQSmartGroupEditController::okButtonClicked()
{
    // A field being typed in commits its text before the sheet ends.
    if (QWidget* focus = sheet() ? sheet()->focusWidget() : nullptr)
        focus->clearFocus();
    // sheetDidEnd applies the edits for this code and drops them for any other.
    endSheet(1);
}

void RQSmartGroupEditController::cancelButtonClicked()
{
    endSheet(0);
}

void RQSmartGroupEditController::endSheet(int returnCode)
{
    if (QDialog* dialog = sheet())
        dialog->done(returnCode);
}

void RQSmartGroupEditController::showHelp()
{
    RQPanelHelp::show(RQPanelHelp::displaySmartGroupEditHelpPage());
}

void RQSmartGroupEditController::anyAllPopUpChanged()
{
    const bool wantsAll = m_outlets.anyAllPopUp->currentIndex() != 0;
    if (m_conditionCopyFromSmartGroup->isAndCondition() == wantsAll)
        return;
    // Any or all is decided by the class of the compound, so a change needs a new one. It takes
    // over the same condition objects, so the rows still point at the right conditions and need no
    // rebuild.
    RQCompoundConditionPtr replacement;
    if (wantsAll)
        replacement = std::make_shared<RQAndCondition>();
    else
        replacement = std::make_shared<RQOrCondition>();
    replacement->setConditions(m_conditionCopyFromSmartGroup->conditions());
    m_conditionCopyFromSmartGroup = replacement;
}

// Compares the pointers, not the contents: a row made with + starts as an equal copy and must
// still be told apart from its source.
int RQSmartGroupEditController::indexOfConditionController(const RQSmartConditionPtr& condition) const
{
    for (size_t i = 0; i < m_singleConditionControllers.size(); ++i) {
        if (m_singleConditionControllers[i]->smartCondition() == condition)
            return static_cast<int>(i);
    }
    return -1;
}

void RQSmartGroupEditController::addNewConditionUsingCondition(const RQSmartConditionPtr& condition)
{
    const int index = indexOfConditionController(condition);
    if (index < 0)
        return;
    // The new row needs a condition of its own, or editing one row would change both.
    const RQSmartConditionPtr copy = condition->copy();
    prepareCondition(copy);
    // The copy goes right below its source in all three lists. With + on the first of two rows it
    // becomes index 1 and the old second row moves to 2.
    m_conditionCopyFromSmartGroup->insertCondition(copy, index + 1);
    auto row = std::make_unique<RQSingleConditionController>(*this);
    row->setSmartCondition(copy);
    m_outlets.multiConditionView->insertRowView(row->containerView(), index + 1);
    m_singleConditionControllers.insert(m_singleConditionControllers.begin() + index + 1, std::move(row));
    updateConditionView();
}

void RQSmartGroupEditController::removeCondition(const RQSmartConditionPtr& condition)
{
    const int index = indexOfConditionController(condition);
    if (index < 0 || m_singleConditionControllers.size() < 2)
        return;
    m_conditionCopyFromSmartGroup->removeFromConditions(condition);
    m_outlets.multiConditionView->removeRowView(m_singleConditionControllers[index]->containerView());
    // The row asked for its own removal: it goes once its action is over.
    m_singleConditionControllers[index].release()->deleteLater();
    m_singleConditionControllers.erase(m_singleConditionControllers.begin() + index);
    updateConditionView();
}

// Changes only the working copy. The row stays in its place and takes the replacement itself
// afterwards, through setSmartCondition.
void RQSmartGroupEditController::replaceCondition(const RQSmartConditionPtr& old,
                                                  const RQSmartConditionPtr& replacement)
{
    prepareCondition(replacement);
    m_conditionCopyFromSmartGroup->replaceCondition(old, replacement);
}

void RQSmartGroupEditController::sheetDidEnd(int returnCode)
{
    if (returnCode == 1 && m_smartClipGroup) {
        if (m_isNewSmartGroup) {
            if (const auto catalog = m_mainWindowController.masterCatalog())
                catalog->addNewSmartGroup(m_smartClipGroup);
        }
        // From here on the group holds the edited copy. It must be set before the matching clips
        // are updated, or they would be found by the old conditions.
        m_smartClipGroup->setTopLevelCondition(m_conditionCopyFromSmartGroup);
        m_smartClipGroup->updateMatchingClips();
        const QString name = m_outlets.groupNameTF->text();
        // An emptied name field leaves the group's present name.
        if (!name.isEmpty())
            m_smartClipGroup->setName(name);
        m_mainWindowController.updateClipView();
        m_mainWindowController.selectItemInOutline(m_smartClipGroup);
    }
    // The sheet is over: the window and this controller go as when a window closes.
    if (isWindowLoaded())
        windowWillClose(window());
}
