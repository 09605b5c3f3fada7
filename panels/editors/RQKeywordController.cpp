/*
 * Runs the keyword pane, an outline whose checkboxes show how far the selected clips carry each
 * keyword, with buttons to add, delete and assign. Ticking a box only records a pending change in
 * m_changeDict; assign writes these to the selected clips, while a new selection or a keyword
 * change on a selected clip discards them. m_selectionStateDict holds the number of carrying clips
 * per keyword and has to be refilled when the selection or the clips' keywords change.
 * Notifications trigger these refreshes, and updateUI then brings the buttons and the count label
 * in line.
 */
#include "panels/editors/RQKeywordController.h"

#include "widgets/RQMainWindowAccess.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "panels/editors/RQKeywordOutlineModel.h"
#include "platform/Localization.h"
#include "widgets/OAGradientOutlineView.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQSheetDialog.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"
#include <QMainWindow>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void consoleLine(const QString& text)
{
    QTextStream(stderr) << text << '\n';
}

} // namespace

// Returns null if there is no main window or it has no widget named keywordPanePlace. Otherwise
// the controller becomes a child of that widget and is deleted with it.
RQKeywordController* RQKeywordController::installInMainWindow(RQMainWindowAccess& mainWindowController)
{
    QMainWindow* window = mainWindowController.mainWindow();
    QWidget* place = window ? window->findChild<QWidget*>(QStringLiteral("keywordPanePlace")) : nullptr;
    if (!place)
        return nullptr;
    auto* controller = new RQKeywordController(mainWindowController, place);
    // A layout the place already has is kept, since a widget can hold only one.
    if (!place->layout())
        new QVBoxLayout(place);
    place->layout()->setContentsMargins(0, 0, 0, 0);
    place->layout()->addWidget(controller->outlets().view);
    return controller;
}

RQKeywordController::RQKeywordController(RQMainWindowAccess& mainWindowController, QObject* parent)
    : QObject(parent), m_mainWindowController(mainWindowController)
{
    buildView();
    // Set up once the main window and its catalog exist.
    QTimer::singleShot(0, this, &RQKeywordController::setupKeywordController);
}

RQKeywordController::~RQKeywordController()
{
    // The sheet is no child of the pane's view, and its cancel callback captures this, so it must
    // not outlive the controller.
    delete m_outlets.addKeywordWindow;
}

QWidget* RQKeywordController::mainWindow() const
{
    return m_mainWindowController.mainWindow();
}

void RQKeywordController::buildView()
{
    Outlets& o = m_outlets;
    o.view = new QWidget;
    o.view->setObjectName(QStringLiteral("keywordPane"));
    auto* outline = new OAGradientOutlineView(o.view);
    outline->setObjectName(QStringLiteral("keywordOutlineView"));
    o.keywordOutlineView = outline;
    m_model = new RQKeywordOutlineModel(*this, this);
    outline->setModel(m_model);
    // Indentation and branch arrows go to the name column, which leaves the checkboxes in a
    // straight line.
    outline->setTreePosition(RQKeywordOutlineModel::NameColumn);
    outline->setItemDelegateForColumn(RQKeywordOutlineModel::NameColumn,
                                      new RQWhiteHighlightTextFieldCell(outline));
    outline->header()->setStretchLastSection(true);
    outline->header()->setSectionResizeMode(RQKeywordOutlineModel::CheckboxColumn,
                                            QHeaderView::ResizeToContents);
    outline->setHeaderHidden(true);
    // InternalMove accepts only drags that start in this outline, so keywords can be rearranged
    // but nothing can be dropped in from outside.
    outline->setDragDropMode(QAbstractItemView::InternalMove);
    outline->setDefaultDropAction(Qt::MoveAction);
    outline->setDragEnabled(true);
    outline->setAcceptDrops(true);
    outline->setDropIndicatorShown(true);
    outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QFont font = outline->font();
    font.setPointSize(12);
    outline->setFont(font);
    o.addButton = new QPushButton(QStringLiteral("+"), o.view);
    o.addButton->setToolTip(platform::tr("New keyword"));
    o.removeButton = new QPushButton(QStringLiteral("−"), o.view);
    o.removeButton->setToolTip(platform::tr("Delete the selected keyword"));
    o.searchButton = new QPushButton(platform::tr("Search"), o.view);
    o.searchButton->setEnabled(false);
    o.assignButton = new QPushButton(platform::tr("Assign"), o.view);
    o.numberSelectedTF = new QLabel(o.view);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.addButton);
    buttons->addWidget(o.removeButton);
    buttons->addWidget(o.numberSelectedTF, 1);
    buttons->addWidget(o.searchButton);
    buttons->addWidget(o.assignButton);
    auto* layout = new QVBoxLayout(o.view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outline, 1);
    layout->addLayout(buttons);
    connect(o.addButton, &QPushButton::clicked, this, &RQKeywordController::newKeyword);
    connect(o.removeButton, &QPushButton::clicked, this, &RQKeywordController::removeKeyword);
    connect(o.assignButton, &QPushButton::clicked, this, &RQKeywordController::assign);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would watch the wrong object.
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RQKeywordController::updateUI);
    buildAddKeywordWindow();
}

// Builds the sheet once, hidden, for newKeyword to open and addKeyword to read. Its fields keep
// their contents between uses, which is why newKeyword clears the name; the choice of child or
// sibling stays as last set.
void RQKeywordController::buildAddKeywordWindow()
{
    Outlets& o = m_outlets;
    auto* sheet = new RQSheetDialog(mainWindow(), [this] { cancelAddKeyword(); });
    sheet->setObjectName(QStringLiteral("addKeywordWindow"));
    sheet->setWindowTitle(platform::tr("New Keyword"));
    o.addKeywordWindow = sheet;
    o.keywordTF = new QLineEdit(sheet);
    o.childChoice = new QRadioButton(platform::tr("Add as a child of the selected keyword"), sheet);
    o.siblingChoice = new QRadioButton(platform::tr("Add after the selected keyword"), sheet);
    o.siblingChoice->setChecked(true);
    auto* group = new QButtonGroup(sheet);
    group->addButton(o.childChoice, 0);
    group->addButton(o.siblingChoice, 1);
    auto* cancel = new QPushButton(platform::tr("Cancel"), sheet);
    // Buttons in a dialog are auto-default unless told otherwise, and Cancel could then take over
    // the Return key from Add.
    cancel->setAutoDefault(false);
    auto* add = new QPushButton(platform::tr("Add"), sheet);
    add->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &RQKeywordController::cancelAddKeyword);
    connect(add, &QPushButton::clicked, this, &RQKeywordController::addKeyword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(platform::tr("Keyword name:"), sheet));
    layout->addWidget(o.keywordTF);
    layout->addWidget(o.childChoice);
    layout->addWidget(o.siblingChoice);
    layout->addLayout(buttons);
}

// Second half of the construction, run from the event loop. Until then m_keywordHandler is not
// set, so methods that use it check for null first.
void RQKeywordController::setupKeywordController()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_keywordHandler =
        RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(m_mainWindowController.masterCatalog());
    m_observers.clear();
    m_observers.push_back(
        center.addObserver(RQKeywordHandler::InvalidatedNotification,
                           [this](const platform::Notification&) { keywordHandlerInvalidated(); }));
    m_changeDict.clear();
    QPalette palette = m_outlets.keywordOutlineView->palette();
    // The preference is read just here; a later change of the colour does not reach the outline
    // through this class.
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    m_outlets.keywordOutlineView->setPalette(palette);
    m_observers.push_back(
        center.addObserver(RQMainWindowAccess::selectionDidChangeNotification(),
                           [this](const platform::Notification&) { clipSelectionChanged(); }));
    m_observers.push_back(center.addObserver(RQNotice::KeywordDidChange,
                                             [this](const platform::Notification&) { reloadOutline(); }));
    // Both calls are needed besides clipSelectionChanged, which returns at once when the selection
    // is empty like the initial one, and would leave the outline and buttons unfilled.
    reloadOutline();
    updateUI();
    clipSelectionChanged();
}

void RQKeywordController::reloadOutline()
{
    m_model->reload();
    // Each refresh opens all branches, including those the user had closed.
    m_outlets.keywordOutlineView->expandAll();
}

// Counts, for each keyword of the handler, the selected clips that match it. The work grows with
// keywords times clips, so it is done once per change and not while painting. Without a handler
// the table stays empty, and a keyword with no entry counts as carried by none.
void RQKeywordController::fillSelectionStateDict()
{
    m_selectionStateDict.clear();
    if (!m_keywordHandler)
        return;
    for (const RQKeyword::Ptr& keyword : m_keywordHandler->flattenedKeywords()) {
        int carrying = 0;
        for (const auto& clip : m_selectedVideoClips)
            carrying += clip->hasKeywordOrMatchesParent(keyword) ? 1 : 0;
        m_selectionStateDict[keyword.get()] = carrying;
    }
}

// Looks in three places in order: a pending change, then the children, then the counted clips.
// With 3 clips selected, a childless keyword carried by 3 is On, by 2 is Mixed and by 0 is Off.
RQKeywordController::Checkbox RQKeywordController::checkboxValueForKeyword(const RQKeyword& keyword) const
{
    if (const auto pending = m_changeDict.find(&keyword); pending != m_changeDict.end())
        return pending->second.second ? Checkbox::On : Checkbox::Off;
    if (keyword.hasChildKeywords()) {
        // What the descendants show; whether the clips carry the parent itself does not count.
        bool allOn = true, allOff = true;
        for (const RQKeyword::Ptr& child : keyword.everyChildKeyword()) {
            // The recursion lets a child's pending change show in its parent. One child On and
            // another Off clear both flags and give Mixed, and so does a single Mixed child.
            const Checkbox value = checkboxValueForKeyword(*child);
            allOn = allOn && value == Checkbox::On;
            allOff = allOff && value == Checkbox::Off;
        }
        return allOn ? Checkbox::On : (allOff ? Checkbox::Off : Checkbox::Mixed);
    }
    const auto state = m_selectionStateDict.find(&keyword);
    const int carrying = state == m_selectionStateDict.end() ? 0 : state->second;
    // Tested before the comparison with the selection size, because with no clips selected 0 would
    // equal 0 and the box would show On.
    if (carrying == 0)
        return Checkbox::Off;
    return carrying == static_cast<int>(m_selectedVideoClips.size()) ? Checkbox::On : Checkbox::Mixed;
}

// Records the tick for the keyword and everything in everyChildKeyword, replacing what was pending
// for them. The clips stay untouched until assign.
void RQKeywordController::setKeywordToChecked(const RQKeyword::Ptr& keyword, bool checked)
{
    // The key is a plain address; the pointer stored beside it keeps the keyword alive, so the
    // address cannot be reused while the entry exists.
    m_changeDict[keyword.get()] = {keyword, checked};
    for (const RQKeyword::Ptr& child : keyword->everyChildKeyword())
        m_changeDict[child.get()] = {child, checked};
    m_model->checkboxesChanged();
    updateUI();
}

// Writes each pending change to each selected clip, by the keyword's unique id. The map is keyed
// by address, so changes are not applied in the order of the ticks. With nothing pending only the
// buttons are refreshed.
void RQKeywordController::assign()
{
    if (!m_changeDict.empty()) {
        // Taken first: the notices of the edits drop the pending assignments.
        const auto changes = std::move(m_changeDict);
        // A moved-from container is valid but its contents are unspecified; clearing it makes it
        // surely empty.
        m_changeDict.clear();
        for (const auto& [key, change] : changes) {
            const QString id = change.first->globallyUniqueId();
            for (const auto& clip : m_selectedVideoClips) {
                if (change.second)
                    clip->addToKeywords(id);
                else
                    clip->removeFromKeywords(id);
            }
        }
        // With the pending changes gone the boxes depend on the counts again, so these must be
        // taken anew before the model is told to redraw.
        fillSelectionStateDict();
        m_model->checkboxesChanged();
    }
    updateUI();
}

void RQKeywordController::clipSelectionChanged()
{
    const RQVideoClipList& clips = m_mainWindowController.selectedVideoClips();
    // An equal selection keeps the pending changes. A different one drops them, since they were
    // ticked for the earlier clips.
    if (clips == m_selectedVideoClips)
        return;
    m_changeDict.clear();
    m_selectedVideoClips = clips;
    // Counts over m_selectedVideoClips, so it has to follow the assignment above.
    fillSelectionStateDict();
    m_model->checkboxesChanged();
    updateUI();
    observeSelectedClips();
}

// Collects the addresses of the selected clips for quick lookup and registers a single observer
// for changes to any clip; selectedVideoClipDidChange does the filtering. With nothing selected no
// observer is registered.
void RQKeywordController::observeSelectedClips()
{
    m_observedClips.clear();
    for (const auto& clip : m_selectedVideoClips)
        m_observedClips.insert(clip.get());
    m_clipObserver.reset();
    if (m_selectedVideoClips.empty())
        return;
    m_clipObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoClipDidChange,
        [this](const platform::Notification& notice) { selectedVideoClipDidChange(notice); });
}

// Reacts only to keyword changes that touch a selected clip. It also runs for edits made by
// assign, which has by then moved the pending changes into a local map, so clearing m_changeDict
// here loses nothing.
void RQKeywordController::selectedVideoClipDidChange(const platform::Notification& notice)
{
    if (notice.userInfo.value(RQChangeType::Key).toString() != RQChangeType::VideoClipKeywordsChanged)
        return;
    // A notice may name its clip as the object or among the postingObjects, and either is enough.
    // The object can be null.
    bool concerned = notice.object && m_observedClips.count(notice.object.get());
    for (const auto& object : notice.postingObjects)
        concerned = concerned || m_observedClips.count(object.get());
    if (!concerned)
        return;
    consoleLine(QStringLiteral("keywords did change.. yep they did"));
    m_changeDict.clear();
    fillSelectionStateDict();
    reloadOutline();
    updateUI();
}

void RQKeywordController::keywordHandlerInvalidated()
{
    consoleLine(QStringLiteral("keyword handler invalidated.."));
    m_keywordHandler =
        RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(m_mainWindowController.masterCatalog());
    // Emptied so that clipSelectionChanged sees a difference for any clips still selected. It
    // would otherwise return early and keep counts stored under the addresses of the former
    // handler's keywords.
    m_selectedVideoClips.clear();
    clipSelectionChanged();
    reloadOutline();
    m_changeDict.clear();
    updateUI();
}

void RQKeywordController::updateUI()
{
    const Outlets& o = m_outlets;
    o.removeButton->setEnabled(selectedKeyword() != nullptr);
    o.searchButton->setEnabled(false);
    // Assigning needs both a pending change and a clip to apply it to; boxes can be ticked with no
    // clip selected, but the button then stays disabled.
    o.assignButton->setEnabled(!m_changeDict.empty() && !m_selectedVideoClips.empty());
    o.numberSelectedTF->setText(
        platform::tr("%1 selected video clips").arg(static_cast<int>(m_selectedVideoClips.size())));
}

// Gives null for no selection and also for several rows, so callers treat a multiple selection as
// none.
RQKeyword::Ptr RQKeywordController::selectedKeyword() const
{
    const QModelIndexList rows =
        m_outlets.keywordOutlineView->selectionModel()->selectedRows(RQKeywordOutlineModel::NameColumn);
    return rows.size() == 1 ? m_model->keywordForIndex(rows.front()) : nullptr;
}

void RQKeywordController::selectItemInOutline(const RQKeyword::Ptr& keyword)
{
    QTreeView* outline = m_outlets.keywordOutlineView;
    // The ancestors are opened so the keyword has a row.
    for (RQKeyword::Ptr ancestor = keyword ? keyword->parent() : nullptr; ancestor;
         ancestor = ancestor->parent())
        outline->expand(m_model->indexForKeyword(ancestor, 0));
    // Looked up only once the outline has been reloaded by the caller; a keyword the model does
    // not know gives an invalid index and leaves the selection as it was.
    const QModelIndex index = m_model->indexForKeyword(keyword, RQKeywordOutlineModel::NameColumn);
    if (!index.isValid())
        return;
    // Selecting the whole row alone makes selectedKeyword return this keyword next.
    outline->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    outline->setCurrentIndex(index);
    outline->scrollTo(index);
}

// Works in two ways. Without a single selected keyword there is nothing to place the new one
// against, so it is added at the root at once. Otherwise the sheet asks for name and position;
// open() returns immediately and addKeyword does the rest when Add is clicked.
void RQKeywordController::newKeyword()
{
    if (!m_keywordHandler)
        return;
    if (!selectedKeyword()) {
        const RQKeyword::Ptr keyword = RQKeyword::create();
        m_keywordHandler->addToKeywords(keyword);
        reloadOutline();
        selectItemInOutline(keyword);
        return;
    }
    m_outlets.keywordTF->clear();
    m_outlets.addKeywordWindow->open();
}

// Finishes what newKeyword began. The selection is read again here and not remembered from the
// opening of the sheet, so nothing is added if it has gone meanwhile.
void RQKeywordController::addKeyword()
{
    m_outlets.addKeywordWindow->done(1);
    const RQKeyword::Ptr selected = selectedKeyword();
    if (!selected || !m_keywordHandler)
        return;
    const RQKeyword::Ptr keyword = RQKeyword::create();
    if (m_outlets.childChoice->isChecked()) {
        selected->addToChildKeywords(keyword);
    } else if (const RQKeyword::Ptr parent = selected->parent()) {
        // A sibling goes right after the selected keyword: selected at 2, inserted at 3. If the
        // parent does not find the keyword among its children, the new one is added without a
        // position.
        const int index = parent->indexOfChildKeyword(selected);
        if (index >= 0)
            parent->insertChildKeyword(keyword, index + 1);
        else
            parent->addToChildKeywords(keyword);
    } else {
        // A keyword without a parent is at the root, where the handler keeps the list instead of a
        // parent keyword.
        const int index = m_keywordHandler->indexOfKeyword(selected);
        if (index >= 0)
            m_keywordHandler->insertKeyword(keyword, index + 1);
        else
            m_keywordHandler->addToKeywords(keyword);
    }
    const QString name = m_outlets.keywordTF->text();
    // A blank name leaves the keyword with the name it was created with. Any other text is used as
    // typed, with its outer spaces.
    if (!name.trimmed().isEmpty())
        keyword->setName(name);
    // The model must take in the new keyword first, or selectItemInOutline would find no row for
    // it.
    reloadOutline();
    selectItemInOutline(keyword);
}

void RQKeywordController::cancelAddKeyword()
{
    m_outlets.addKeywordWindow->done(0);
}

// Asks first and deletes in the callback. The callback holds its own pointer to the keyword, so
// the one named when the question appeared is removed even if the selection changes meanwhile.
void RQKeywordController::removeKeyword()
{
    const RQKeyword::Ptr selected = selectedKeyword();
    if (!selected)
        return;
    RQAlert alert;
    alert.title = platform::tr("Do you really want to delete the selected keyword?");
    // Only a root keyword's removal cannot be undone; a child's can.
    alert.message = selected->parent() ? platform::tr("You can undo this with Undo in the Edit menu.")
                                       : platform::tr("This operation cannot be undone.");
    alert.buttons = {platform::tr("Delete"), platform::tr("Cancel")};
    // The answer may come after the controller is gone; the QPointer is then null and the callback
    // does nothing.
    QPointer<RQKeywordController> self(this);
    RQAlertService::shared().beginSheet(alert, mainWindow(), [self, selected](int button) {
        if (!self)
            return;
        if (button == RQAlertService::DefaultButton) {
            // The parent is looked up when the answer arrives, so a keyword moved in the meantime
            // is removed from where it is now.
            if (const RQKeyword::Ptr parent = selected->parent())
                parent->removeFromChildKeywords(selected);
            else if (self->m_keywordHandler)
                self->m_keywordHandler->removeFromKeywords(selected);
            self->reloadOutline();
        }
        // Runs after Cancel too.
        self->updateUI();
    });
}
