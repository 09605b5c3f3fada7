/*
 * Builds the main window's toolbar and keeps its arrangement in the user defaults. The constructor
 * makes one action per command or view item, then lays out the stored identifier list, or the
 * default one if nothing is stored. Later changes come through setItemIdentifiers, which filters
 * the list, rebuilds the bar and saves the result. Clicks, search edits and display mode changes
 * are all forwarded to the owning MainWindowController, so no command is carried out here.
 */
#include "app/shell/RQMainToolbar.h"

#include "app/shell/MainWindowController.h"
#include "app/shell/RQClipDisplayModeToolbarItem.h"
#include "app/shell/RQSearchScope.h"
#include "app/shell/RQToolbarClipViewMatrix.h"
#include "app/shell/WBSearchTextField.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The search menu: the four fields of each scope; the checked title is the
// empty field's gray scope text.
struct SearchMenuItem {
    // Tags from 10 up search the selection and lower ones all tapes; the last digit picks the
    // field. So 2 is descriptions in all tapes and 12 is descriptions in the selection.
    int tag;
    // Kept untranslated; the title goes through platform::tr when the menu is built, not when this
    // table is initialised.
    const char* title;
};
const SearchMenuItem searchMenuItems[] = {
    {0, "Search All Tapes"},
    {1, "Search Names in All Tapes"},
    {2, "Search Descriptions in All Tapes"},
    {3, "Search Keywords in All Tapes"},
    {10, "Search Selection"},
    {11, "Search Names in Selection"},
    {12, "Search Descriptions in Selection"},
    {13, "Search Keywords in Selection"},
};

// The view has no parent; the QWidgetAction that receives it as default widget takes ownership.
QWidget* spacerView(bool flexible)
{
    auto* view = new QWidget;
    if (flexible)
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        view->setFixedWidth(16);
    return view;
}

} // namespace

QStringList RQMainToolbar::defaultItemIdentifiers()
{
    return {CaptureItem,  ImportItem,        CompressItem, ExportItem,    SeparatorItem,       KeywordsItem,
            BurnDiscItem, FlexibleSpaceItem, SearchItem,   SeparatorItem, ClipDisplayModeItem, InspectorItem};
}

QStringList RQMainToolbar::allowedItemIdentifiers()
{
    return {CaptureItem,   ImportItem,        CompressItem, ExportItem,          SearchItem,
            InspectorItem, BurnDiscItem,      KeywordsItem, ClipDisplayModeItem, PrintItem,
            CustomizeItem, FlexibleSpaceItem, SpaceItem,    SeparatorItem};
}

// These identifiers get a fresh action for each occurrence in arrange. The others have a single
// action each, which a toolbar can show only once.
bool RQMainToolbar::isRepeatableItem(const QString& identifier)
{
    return identifier == SeparatorItem || identifier == SpaceItem || identifier == FlexibleSpaceItem;
}

// Makes a stored or edited list fit to lay out: unknown names go, and a repeated item keeps its
// first place. Import, Space, Import, Space becomes Import, Space, Space.
QStringList RQMainToolbar::usableItemIdentifiers(const QStringList& identifiers)
{
    const QStringList allowed = allowedItemIdentifiers();
    QStringList usable;
    for (const QString& identifier : identifiers) {
        if (!allowed.contains(identifier))
            continue;
        if (!isRepeatableItem(identifier) && usable.contains(identifier))
            continue;
        usable.append(identifier);
    }
    return usable;
}

QString RQMainToolbar::paletteLabel(const QString& identifier)
{
    static const QHash<QString, const char*> labels = {
        {SearchItem, "Search Clips"},
        {ImportItem, "Import"},
        {CompressItem, "Compress"},
        {InspectorItem, "Inspector"},
        {ClipDisplayModeItem, "Clip Display Mode"},
        {ExportItem, "Export"},
        {CaptureItem, "Capture"},
        {BurnDiscItem, "Burn Disc"},
        {KeywordsItem, "Keywords"},
        {PrintItem, "Print"},
        {CustomizeItem, "Customize"},
        {FlexibleSpaceItem, "Flexible Space"},
        {SpaceItem, "Space"},
        {SeparatorItem, "Separator"},
    };
    // A name without a label yields a null pointer here, and the identifier itself is then
    // returned as the text.
    const char* label = labels.value(identifier);
    return label ? platform::tr(label) : identifier;
}

RQMainToolbar::RQMainToolbar(MainWindowController& owner, QObject* parent) : QObject(parent), m_owner(owner)
{
    QMainWindow* window = owner.mainWindow();
    m_toolBar = new QToolBar(platform::tr("Toolbar"), window);
    m_toolBar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->toggleViewAction()->setObjectName(QStringLiteral("showToolbarMenuItem"));
    m_customizeAction = new QAction(platform::tr("Customize Toolbar…"), this);
    m_customizeAction->setObjectName(QStringLiteral("customizeToolbarMenuItem"));
    connect(m_customizeAction, &QAction::triggered, &m_owner, [this] { m_owner.customizeToolbar(); });
    // A right click on the toolbar offers to hide it or customise it.
    m_toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives only for this call. Both actions have other owners, so destroying the menu
    // leaves them intact.
    connect(m_toolBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(m_toolBar->toggleViewAction());
        menu.addAction(m_customizeAction);
        menu.exec(m_toolBar->mapToGlobal(at));
    });
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    // The items must exist before arrange runs, because it lays out an identifier without an item
    // as a blank space.
    makeItems();

    // The test is for a stored value, not for a non-empty one, so a toolbar saved with no items is
    // not replaced by the default set.
    const QVariant stored = platform::UserDefaults::standardUserDefaults().objectForKey(AutosaveKey);
    arrange(stored.isValid() ? platform::UserDefaults::standardUserDefaults().stringArrayForKey(AutosaveKey)
                             : defaultItemIdentifiers());
}

RQMainToolbar::~RQMainToolbar()
{
    // The items' views belong to the items, not to the toolbar.
    if (m_toolBar)
        m_toolBar->clear();
}

// Makes every item once, including those the current arrangement leaves out; arrange later only
// picks from m_items.
void RQMainToolbar::makeItems()
{
    makeCommandItem(ImportItem, "Import", "Import video into selected tape", "ImportToolbarImage",
                    QStringLiteral("importClips:"));
    makeCommandItem(CompressItem, "Compress", "Compresses clips in video tape", "CompressToolbarImage",
                    QStringLiteral("archiveClipsInVideoSource:"));
    makeCommandItem(InspectorItem, "Inspector", "Window for clip/tape information.", "InspectorToolbarImage",
                    QStringLiteral("toggleInspector:"));
    makeCommandItem(ExportItem, "Export", "Export clip and tape information out of Reelquill",
                    "ExportToolbarImage", QStringLiteral("export:"));
    makeCommandItem(CaptureItem, "Capture", "Capture video from your DV camera", "CaptureToolbarImage",
                    QStringLiteral("captureVideo:"));
    makeCommandItem(BurnDiscItem, "Burn Disc", "Burn tapes from your catalog to CD/DVD", "BurnToolbarImage",
                    QStringLiteral("burnDisc:"));
    makeCommandItem(KeywordsItem, "Keywords", "Show/Hide Keywords", "KeywordsToolbarImage",
                    QStringLiteral("toggleKeywords:"));
    makeCommandItem(PrintItem, "Print", "Print tape inserts and contact sheets", "PrintToolbarImage",
                    QStringLiteral("showPrintWindow:"));
    makeCommandItem(CustomizeItem, "Customize", "Customize this toolbar", "CustomizeToolbarImage",
                    QStringLiteral("runToolbarCustomizationPalette:"));

    m_searchField = new WBSearchTextField;
    m_searchField->setMinimumWidth(30);
    m_searchField->setMaximumWidth(250);
    makeSearchMenu();
    // textEdited fires for the user's typing but not for setText, so text set by the program does
    // not count as a search edit. Return takes the separate path below, straight to searchClips.
    connect(m_searchField, &QLineEdit::textEdited, &m_owner, [this] { m_owner.controlTextDidChange(); });
    connect(m_searchField, &QLineEdit::returnPressed, &m_owner,
            [this] { m_owner.searchClips(m_searchField); });
    connect(m_searchField, &WBSearchTextField::clearSearchFieldRequested, &m_owner,
            [this] { m_owner.clearSearchField(); });
    makeLabelledViewItem(SearchItem, m_searchField, "Search Clips", "Search for matching video clips",
                         new QWidgetAction(this));

    // This item is passed in ready-made, where search uses a plain QWidgetAction, because it has
    // to keep its own pointer to the switch for validate().
    m_displayModeItem = new RQClipDisplayModeToolbarItem(this);
    makeLabelledViewItem(ClipDisplayModeItem, m_displayModeItem->matrix(), "Clip Display Mode",
                         "Changes the clip display mode between icon/detail.", m_displayModeItem);
    connect(m_displayModeItem->matrix(), &RQToolbarClipViewMatrix::activated, &m_owner,
            [this](int tag) { m_owner.changedClipDisplayMode(tag); });
}

// The action name does three jobs: it is stored as the item's data, passed to runCommand on a
// click, and used as the key under which the owner registers the item.
void RQMainToolbar::makeCommandItem(const QString& identifier, const char* label, const char* toolTip,
                                    const char* image, const QString& action)
{
    auto* item = new QAction(QIcon(QStringLiteral(":/images/%1.png").arg(QString::fromLatin1(image))),
                             platform::tr(label), this);
    item->setToolTip(platform::tr(toolTip));
    item->setObjectName(identifier);
    item->setData(action);
    connect(item, &QAction::triggered, this, [this, action] { runCommand(action); });
    m_owner.registerCommand(action, item);
    m_items.insert(identifier, item);
}

QWidgetAction* RQMainToolbar::makeLabelledViewItem(const QString& identifier, QWidget* view,
                                                   const char* label, const char* toolTip,
                                                   QWidgetAction* item)
{
    // The holder stacks the view over its label. The layout makes the view a child of the holder,
    // and setDefaultWidget gives the holder to the item, so the view lives as long as the item
    // does.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(view, 0, Qt::AlignHCenter);
    auto* text = new QLabel(platform::tr(label), holder);
    text->setAlignment(Qt::AlignHCenter);
    QFont small = text->font();
    // Scales the label down from the default font: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    text->setFont(small);
    layout->addWidget(text);
    holder->setToolTip(platform::tr(toolTip));
    item->setText(platform::tr(label));
    item->setObjectName(identifier);
    item->setDefaultWidget(holder);
    m_items.insert(identifier, item);
    return item;
}

void RQMainToolbar::makeSearchMenu()
{
    m_searchMenu = new QMenu(m_searchField);
    m_searchMenu->setObjectName(QStringLiteral("searchFieldMenu"));
    for (const SearchMenuItem& entry : searchMenuItems) {
        // Tag 10 is the first selection entry, so the separator falls between the two groups of
        // four.
        if (entry.tag == 10)
            m_searchMenu->addSeparator();
        QAction* item = m_searchMenu->addAction(platform::tr(entry.title));
        // No action group is set up here, so Qt itself does not uncheck the other entries when one
        // is chosen.
        item->setCheckable(true);
        item->setData(entry.tag);
        connect(item, &QAction::triggered, &m_owner, [this, item] { m_owner.changedSearchType(item); });
    }
    m_searchField->setMenu(m_searchMenu);
}

void RQMainToolbar::setItemIdentifiers(const QStringList& identifiers)
{
    arrange(identifiers);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Saves the filtered list that arrange left in m_identifiers, not the argument, so dropped
    // names and duplicates never reach the defaults.
    defaults.setObject(m_identifiers, AutosaveKey);
    defaults.synchronize();
}

// Rebuilds the whole bar without saving, which lets the constructor use it too. Clearing only
// detaches the actions: those in m_items are reused, while separators and spaces are children of
// m_spacers and are deleted with it.
void RQMainToolbar::arrange(const QStringList& identifiers)
{
    m_toolBar->clear();
    delete m_spacers;
    m_spacers = new QObject(this);
    m_identifiers = usableItemIdentifiers(identifiers);
    for (const QString& identifier : m_identifiers) {
        if (QAction* item = m_items.value(identifier)) {
            m_toolBar->addAction(item);
        } else if (identifier == SeparatorItem) {
            auto* separator = new QAction(m_spacers);
            separator->setSeparator(true);
            m_toolBar->addAction(separator);
        } else {
            // After the filter only the two kinds of space get here. A new allowed identifier
            // needs an item from makeItems, or it would show up as a 16-pixel gap.
            auto* space = new QWidgetAction(m_spacers);
            space->setDefaultWidget(spacerView(identifier == FlexibleSpaceItem));
            m_toolBar->addAction(space);
        }
    }
}

bool RQMainToolbar::isShowingItem(const QString& identifier) const
{
    // Being in the arrangement is not enough: isVisible is also false while the toolbar or its
    // window is hidden.
    return m_toolBar && m_toolBar->isVisible() && m_identifiers.contains(identifier);
}

// Customising and the keywords toggle have methods of their own on the controller; other names go
// to performCommand unchanged.
void RQMainToolbar::runCommand(const QString& action)
{
    if (action == QLatin1String("runToolbarCustomizationPalette:"))
        m_owner.customizeToolbar();
    else if (action == QLatin1String("toggleKeywords:"))
        m_owner.toggleKeywords();
    else
        m_owner.performCommand(action);
}
