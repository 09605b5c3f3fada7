/*
 * Builds the main window and hands its parts to the controller. buildMainWindowInterface() creates
 * the window, and the helpers fill it and note the widgets and actions the controller needs in an
 * Outlets struct, which goes to setOutlets() after the layout is done. Catalog commands take a
 * path of their own: tables of CommandItem become menu actions that call the controller and are
 * registered with it by name. The standard menus must be made first, because later steps find them
 * by object name.
 */
#include "app/shell/MainWindowInterface.h"

#include "app/shell/MainSplitView.h"
#include "app/shell/MainWindowController.h"
#include "platform/Localization.h"
#include "widgets/RQCollapsibleSplitView.h"

#include "widgets/PopUpImage.h"
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>

#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// A pane in the colour of a list's background, framed like one.
void makeListPane(QFrame* pane)
{
    pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The background role has no effect on its own; the pane paints it because auto-fill is turned
    // on as well.
    pane->setBackgroundRole(QPalette::Base);
    pane->setAutoFillBackground(true);
}

QWidget* bottomBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    // With 2 pixels above and below, the fixed height of 28 leaves 24 for the bar's contents.
    // Callers cast the layout back to QHBoxLayout to add a stretch, so its type must stay as it
    // is.
    layout->setContentsMargins(4, 2, 4, 2);
    bar->setFixedHeight(28);
    return bar;
}

void addStandardMenus(QMenuBar* menuBar, MainWindowController::Outlets& outlets)
{
    // The names serve as lookup keys and are not translated, unlike the titles. Changing one
    // breaks the findChild() calls here and in addCatalogCommands(), which use the menu they get
    // without a null check.
    const struct {
        const char* name;
        const char* title;
    } menus[] = {{"fileMenu", "&File"},
                 {"editMenu", "&Edit"},
                 {"viewMenu", "&View"},
                 {"windowMenu", "&Window"},
                 {"helpMenu", "&Help"}};
    for (const auto& entry : menus) {
        QMenu* menu = menuBar->addMenu(platform::tr(entry.title));
        menu->setObjectName(QString::fromLatin1(entry.name));
    }
    auto* edit = menuBar->findChild<QMenu*>(QStringLiteral("editMenu"));
    outlets.undoMenuItem = edit->addAction(platform::tr("Undo"));
    outlets.undoMenuItem->setShortcut(QKeySequence::Undo);
    outlets.redoMenuItem = edit->addAction(platform::tr("Redo"));
    // The desktop's own Redo key, whatever the platform theme lists first: Ctrl+Y
    // plays clips.
    outlets.redoMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    auto* windows = menuBar->findChild<QMenu*>(QStringLiteral("windowMenu"));
    outlets.zoomMenuItem = windows->addAction(platform::tr("Zoom"));
    outlets.zoomMenuItem->setObjectName(QStringLiteral("zoomMenuItem"));
}

// Left: the outline's place over the add button. Right: the clip area over the image size slider.
QSplitter* buildTapesArea(QWidget* parent, MainWindowController::Outlets& outlets)
{
    auto* split = new MainSplitView(parent);

    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* outlinePlace = new QFrame(left);
    makeListPane(outlinePlace);
    outlets.outlinePlace = outlinePlace;
    outlets.outlinePlace->setObjectName(QStringLiteral("outlinePlace"));
    auto* placeLayout = new QVBoxLayout(outlets.outlinePlace);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the outline's place the spare height, while the bar below keeps its
    // fixed one. The clip area on the right is laid out the same way.
    leftLayout->addWidget(outlets.outlinePlace, 1);
    QWidget* addBar = bottomBar(left);
    // The image draws its own arrow; a click, Space or the arrow keys pop the menu.
    outlets.addPopUpButton =
        new PopUpImage(QPixmap(QStringLiteral(":/images/addPopUpImage_leo.png")), {}, addBar);
    outlets.addPopUpButton->setToolTip(platform::tr("Add a tape, a group or a smart group"));
    outlets.addPopUpButton->setCanGetKeyboardFocus(true);
    addBar->layout()->addWidget(outlets.addPopUpButton);
    static_cast<QHBoxLayout*>(addBar->layout())->addStretch();
    leftLayout->addWidget(addBar);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The stack starts out empty. The controller puts the view of its current clip controller into
    // it and takes the previous one out.
    outlets.clipSwapView = new QStackedWidget(right);
    makeListPane(outlets.clipSwapView);
    rightLayout->addWidget(outlets.clipSwapView, 1);
    QWidget* sliderBar = bottomBar(right);
    // The stretch comes before the slider and pushes it to the right edge; in the add bar it
    // follows the button, which therefore stays on the left.
    static_cast<QHBoxLayout*>(sliderBar->layout())->addStretch();
    outlets.imageSizeSlider = new QSlider(Qt::Horizontal, sliderBar);
    // A new slider stands at 0, so setting this range also moves its value up to 40.
    outlets.imageSizeSlider->setRange(40, 320);
    outlets.imageSizeSlider->setFixedWidth(140);
    outlets.imageSizeSlider->setToolTip(platform::tr("Clip image size"));
    sliderBar->layout()->addWidget(outlets.imageSizeSlider);
    rightLayout->addWidget(sliderBar);

    split->addWidget(left);
    split->addWidget(right);
    return split;
}

void buildAddMenu(QMainWindow* window, MainWindowController::Outlets& outlets)
{
    // The window is the menu's parent and so deletes it. The four actions reach the controller
    // through the outlets, not through registerCommand().
    outlets.addPopUpMenu = new QMenu(window);
    outlets.newTapeGroupMenuItem = outlets.addPopUpMenu->addAction(platform::tr("New Tape Group"));
    outlets.newTapeMenuItem = outlets.addPopUpMenu->addAction(platform::tr("New Tape"));
    outlets.newGroupMenuItem = outlets.addPopUpMenu->addAction(platform::tr("New Group"));
    outlets.newSmartGroupMenuItem = outlets.addPopUpMenu->addAction(platform::tr("New Smart Group"));
    outlets.newTapeGroupMenuItem->setObjectName(QStringLiteral("newTapeGroupMenuItem"));
    outlets.newTapeMenuItem->setObjectName(QStringLiteral("newTapeMenuItem"));
    outlets.newGroupMenuItem->setObjectName(QStringLiteral("newGroupMenuItem"));
    outlets.newSmartGroupMenuItem->setObjectName(QStringLiteral("newSmartGroupMenuItem"));
}

// One row of a command table. A row written as {} has a null action and stands for a separator.
// The std::function takes a pointer to a member function of the controller, which is then called
// with the controller as its argument.
struct CommandItem {
    const char* action; // the rule table's name of the command
    const char* title;
    std::function<void(MainWindowController&)> command;
    QKeySequence shortcut = {};
};

void addCommandItems(QMenu* menu, MainWindowController& owner, std::initializer_list<CommandItem> items)
{
    for (const CommandItem& entry : items) {
        if (!entry.action) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(platform::tr(entry.title));
        const QString action = QString::fromLatin1(entry.action);
        // The trailing colon is cut off for the object name: "addNewTape:" becomes
        // "addNewTapeMenuItem". That keeps it apart from "newTapeMenuItem" in the add menu. The
        // name with its colon is what the command is registered under.
        item->setObjectName(action.chopped(1) + QStringLiteral("MenuItem"));
        item->setShortcut(entry.shortcut);
        // The command is copied into the lambda because the table lasts only for the duration of
        // the call. With the controller as context object, the connection ends when the controller
        // is destroyed, so the captured reference isn't used after that.
        QObject::connect(item, &QAction::triggered, &owner,
                         [&owner, command = entry.command] { command(owner); });
        owner.registerCommand(action, item);
    }
}

// The commands that add, delete and change catalog items: in the File and
// Edit menus and a Tape menu of their own.
void addCatalogCommands(QMainWindow* window, MainWindowController& owner)
{
    using C = MainWindowController;
    QMenuBar* bar = window->menuBar();
    auto* file = bar->findChild<QMenu*>(QStringLiteral("fileMenu"));
    addCommandItems(
        file, owner,
        {{"addNewTape:", "New Tape", &C::addNewTape, QKeySequence(Qt::CTRL | Qt::Key_N)},
         {"addNewTapeGroup:", "New Tape Group", &C::addNewTapeGroup},
         {"addNewGroup:", "New Group", &C::addNewGroup, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
         {"addNewSmartGroup:", "New Smart Group", &C::addNewSmartGroup},
         {}});
    auto* edit = bar->findChild<QMenu*>(QStringLiteral("editMenu"));
    edit->addSeparator();
    // Delete has no shortcut: the Delete key belongs to the outline and the
    // clip area, which delete what has the focus.
    addCommandItems(
        edit, owner,
        {{"delete:", "Delete", &C::deleteSelectedOutlineItem},
         {"editNameInOutlineView:", "Edit Name", &C::editNameInOutlineView, QKeySequence(Qt::Key_F2)},
         {"editSmartGroup:", "Edit Smart Group...", &C::editSmartGroup},
         {},
         {"deleteCompressedClips:", "Delete Compressed Clips...", &C::deleteCompressedClips},
         {"deleteDVClips:", "Delete DV Clips...", &C::deleteDVClips},
         {"deleteOriginalCapturedClips:", "Delete Original Captured Clips...",
          &C::deleteOriginalCapturedClips}});
    auto* tape = new QMenu(platform::tr("&Tape"), bar);
    tape->setObjectName(QStringLiteral("tapeMenu"));
    // insertMenu() places the new menu before the given action, so the bar reads File, Edit, View,
    // Tape, Window, Help at this point.
    bar->insertMenu(bar->findChild<QMenu*>(QStringLiteral("windowMenu"))->menuAction(), tape);
    addCommandItems(
        tape, owner,
        {{"changeTapeDVLocation:", "Change DV Location...", &C::changeTapeDVLocation},
         {"rereadDVMetadata:", "Reread DV Metadata", &C::rereadDVMetadata},
         {"generateBiggerClipImages:", "Generate Bigger Clip Images", &C::generateBiggerClipImages},
         {},
         {"sortTapesByClipDate:", "Sort Tapes by Clip Date", &C::sortTapesByClipDate},
         {"sortTapesByName:", "Sort Tapes by Name", &C::sortTapesByName},
         {"sortGroupsByClipDate:", "Sort Groups by Clip Date", &C::sortGroupsByClipDate},
         {"sortClipsByImportOrdering:", "Sort Clips by Import Order", &C::sortClipsByImportOrdering},
         {"sortClipsByClipDate:", "Sort Clips by Clip Date", &C::sortClipsByClipDate}});
}

} // namespace

bool buildMainWindowInterface(MainWindowController& owner)
{
    MainWindowController::Outlets outlets;
    // The window has no parent, so no parent widget will delete it; the owner receives it through
    // the outlets. The panes and menus built below are its descendants.
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setWindowTitle(QStringLiteral("Reelquill"));
    window->resize(900, 600);
    outlets.window = window;

    addStandardMenus(window->menuBar(), outlets);

    // The content: the tapes area over the keyword pane, which starts collapsed.
    auto* tapeKeywordSplit = new RQCollapsibleSplitView(Qt::Vertical, window);
    outlets.mainSplitView = buildTapesArea(tapeKeywordSplit, outlets);
    auto* keywordPlace = new QWidget(tapeKeywordSplit);
    keywordPlace->setObjectName(QStringLiteral("keywordPanePlace"));
    new QVBoxLayout(keywordPlace);
    // The order of these two calls fixes the indexes used next: 0 is the tapes area, which takes
    // the extra height, and 1 is the keyword pane, which may collapse and starts with a size of 0.
    tapeKeywordSplit->addWidget(outlets.mainSplitView);
    tapeKeywordSplit->addWidget(keywordPlace);
    tapeKeywordSplit->setCollapsible(1, true);
    tapeKeywordSplit->setStretchFactor(0, 1);
    tapeKeywordSplit->setSizes({600, 0});
    tapeKeywordSplit->setAutosaveName(QStringLiteral("TapeKeywordSplitView"));
    outlets.tapeKeywordSplitView = tapeKeywordSplit;
    window->setCentralWidget(tapeKeywordSplit);

    buildAddMenu(window, outlets);
    addCatalogCommands(window, owner);
    // The outlets must be complete by now. The catalog commands have already been registered one
    // line up, so registerCommand() has to work before the controller has its outlets.
    owner.setOutlets(outlets);
    addWindowCommandMenus(window, owner);
    return true;
}
