#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class MainWindowController;
class QAction;
class QMainWindow;
class QMenu;
#include <QToolBar>
class QWidgetAction;
class RQClipDisplayModeToolbarItem;
class WBSearchTextField;

// The main window's toolbar: its items are made by identifier, shown with
// their text under the icon, and arranged as the user customised them. The
// arrangement is a list of identifiers kept in the user defaults under
// "Reelquill Toolbar Identifier v2"; restoring it skips identifiers that are
// not among the allowed items and repeats of items that may appear once.
//
// The command items run the main window's commands and follow the command
// rules like menu items (they are registered with the controller). The
// search item's view is the search field; the display mode item's view is
// the Icon/Detail switch. Items live as long as the toolbar and are only
// taken out of it and put back when the arrangement changes. Main thread only.
class RQMainToolbar : public QObject {
    Q_OBJECT

public:
    static inline const QString AutosaveKey = QStringLiteral("Reelquill Toolbar Identifier v2");

    static inline const QString SearchItem = QStringLiteral("Search TBItem Identifier");
    static inline const QString ImportItem = QStringLiteral("Import TBItem Identifier");
    static inline const QString CompressItem = QStringLiteral("Compress TBItem Identifier");
    static inline const QString InspectorItem = QStringLiteral("Inspector TBItem Identifier");
    static inline const QString ClipDisplayModeItem = QStringLiteral("Clip Display Mode TBItem Identifier");
    static inline const QString ExportItem = QStringLiteral("Export TBItem Identifier");
    static inline const QString CaptureItem = QStringLiteral("Capture TBItem Identifier");
    static inline const QString BurnDiscItem = QStringLiteral("Burn Disc TBItem Identifier");
    static inline const QString KeywordsItem = QStringLiteral("Keywords TBItem Identifier");
    // The standard items a toolbar offers.
    static inline const QString PrintItem = QStringLiteral("Print TBItem Identifier");
    static inline const QString CustomizeItem = QStringLiteral("Customize TBItem Identifier");
    static inline const QString FlexibleSpaceItem = QStringLiteral("Flexible Space TBItem Identifier");
    static inline const QString SpaceItem = QStringLiteral("Space TBItem Identifier");
    static inline const QString SeparatorItem = QStringLiteral("Separator TBItem Identifier");

    static QStringList defaultItemIdentifiers();
    static QStringList allowedItemIdentifiers();
    // Separators and spaces may appear any number of times; every other item once.
    static bool isRepeatableItem(const QString& identifier);
    // The allowed identifiers of `identifiers`, in order, each unrepeatable one once.
    static QStringList usableItemIdentifiers(const QStringList& identifiers);
    // The palette label of an item (its label; the standard items' own names).
    static QString paletteLabel(const QString& identifier);

    // Builds the toolbar into the controller's window and arranges it as
    // stored (the default items when nothing is stored).
    explicit RQMainToolbar(MainWindowController& owner, QObject* parent = nullptr);
    ~RQMainToolbar() override;

    QToolBar* toolBar() const { return m_toolBar; }
    WBSearchTextField* searchField() const { return m_searchField; }
    QMenu* searchFieldMenu() const { return m_searchMenu; }
    RQClipDisplayModeToolbarItem* clipDisplayModeItem() const { return m_displayModeItem; }
    // The item's action in the toolbar (null for separators and spaces, and
    // for identifiers that are no item).
    QAction* itemForItemIdentifier(const QString& identifier) const { return m_items.value(identifier); }

    // "Customize Toolbar…", for the View menu and the toolbar's own menu.
    QAction* customizeToolbarMenuItem() const { return m_customizeAction; }

    QStringList itemIdentifiers() const { return m_identifiers; }
    // Arranges the toolbar and stores the arrangement.
    void setItemIdentifiers(const QStringList& identifiers);
    // Whether the toolbar is shown and holds the item now.
    bool isShowingItem(const QString& identifier) const;

private:
    void makeItems();
    void makeCommandItem(const QString& identifier, const char* label, const char* toolTip, const char* image,
                         const QString& action);
    QWidgetAction* makeLabelledViewItem(const QString& identifier, QWidget* view, const char* label,
                                        const char* toolTip, QWidgetAction* item);
    void makeSearchMenu();
    void arrange(const QStringList& identifiers);
    void runCommand(const QString& action);

    MainWindowController& m_owner;
    QPointer<QToolBar> m_toolBar;
    WBSearchTextField* m_searchField = nullptr;
    QMenu* m_searchMenu = nullptr;
    QAction* m_customizeAction = nullptr;
    RQClipDisplayModeToolbarItem* m_displayModeItem = nullptr;
    QHash<QString, QAction*> m_items;
    QStringList m_identifiers;
    // Separators and spaces of the current arrangement.
    QObject* m_spacers = nullptr;
};
