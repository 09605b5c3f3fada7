#pragma once

#include "app/cliparea/RQClipAreaControllers.h"
#include "app/cliparea/RQClipContainerHolder.h"
#include "app/cliparea/RQClipViewController.h"
#include "app/shell/RQCommandRules.h"
#include "app/shell/RQMainWindowHost.h"
#include "catalog/model/RQVideoClipContainer.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQInspectable.h"
#include "widgets/RQMainWindowAccess.h"

#include "widgets/PopUpImage.h"
#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QString>

#include <QToolButton>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class RQClipGroup;
class RQDebounceTimer;
class RQMainToolbar;
class RQSearchCriteria;
class WBSearchTextField;
class RQClipSearchMatching;
class RQMasterCatalog;
class RQNonTapeClipGroup;
class RQOutline;
class RQSmartClipGroup;
class RQVideoSource;
class RQVideoSourceGroup;
class RQVideoTape;
namespace platform {
class UndoManager;
}

// The controller of the application's one main window and the hub of the
// interface: it opens the catalog with its undo manager, knows what is
// selected in the outline and the clip area, chooses the clip-area controller
// that shows the outline selection, refreshes outline and clip area when the
// model changes, feeds the inspector, finds a clip from its metadata file and
// deletes the catalog's flagged files when the application quits.
//
// It opens the windows of the lower layers directly and hands them itself as
// their RQMainWindowAccess. The window's parts (outline, clip-area
// controllers, toolbar) and the gestures the outline forwards are virtual so
// tests can put stand-ins in their place.
//
// One per process (sharedController), never destroyed while the application
// runs; tests make their own with the constructor and init(). Main thread only.
class MainWindowController : public QObject,
                             public RQClipContainerHolder,
                             public RQInspectable,
                             public RQMainWindowHost,
                             public RQMainWindowAccess {
    Q_OBJECT

public:
    static MainWindowController& sharedController();
    // Null until sharedController() made it or the application's assembly set it.
    static MainWindowController* existingSharedController();
    // The application's assembly makes the main window and names it here (null: none).
    static void setSharedController(MainWindowController* controller);

    explicit MainWindowController(QObject* parent = nullptr);
    ~MainWindowController() override;
    // Builds the window ("MainWindow") and runs the start-up.
    void init();

    QMainWindow* mainWindow() const override { return m_window; }
    void showWindow() override;
    std::shared_ptr<RQMasterCatalog> masterCatalog() const override { return m_masterCatalog; }
    QSlider* imageSizeSlider() const override { return m_imageSizeSlider; }
    // Made on first call with 10 levels; the catalog's and the window's.
    std::shared_ptr<platform::UndoManager> undoManager() override;

    // --- Outline selection
    bool isTopLevelTapesSelected() const override;
    bool isTopLevelGroupsSelected() const override;
    platform::ObjectPtr singleSelectedObjectInOutline() const override;
    std::shared_ptr<RQVideoSource> selectedVideoSource() const;
    // Catalog-wide groups included.
    std::shared_ptr<RQClipGroup> selectedClipGroup() const;
    std::shared_ptr<RQSmartClipGroup> selectedSmartClipGroup() const;
    std::shared_ptr<RQNonTapeClipGroup> selectedNonTapeClipGroup() const;
    std::shared_ptr<RQVideoSourceGroup> selectedVideoSourceGroup() const override;
    std::shared_ptr<RQVideoSource> selectedVideoSourceOrVideoSourceOfSelectedClipGroup() const;
    std::vector<platform::ObjectPtr> selectedOutlineItems() const;
    RQVideoClipContainerList selectedVideoClipContainers() const override;
    std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const override;
    std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const;

    // --- Outline maintenance
    void updateClipContainerInOutline(const platform::ObjectPtr& container) override;
    void scrollClipContainerToVisible(const platform::ObjectPtr& container) override;
    // Selects the item's row alone, expanding its ancestors as needed.
    void selectItemInOutline(const platform::ObjectPtr& item) override;
    // The outline's delegate reports a new selection.
    void outlineSelectionDidChange();

    // --- Clip area and selection
    const RQVideoClipList& selectedVideoClips() const override { return m_selectedVideoClips; }
    void setSelectedVideoClips(const RQVideoClipList& clips, RQClipViewController* controller) override;
    void updateClipViewWithNewClipContainer();
    void updateClipView() override;
    void openMovieViewerForVideoClips(const RQVideoClipList& clips, const RQVideoClipContainerPtr& container);
    void closeMovieViewerAndSelectClips(const RQVideoClipList& clips,
                                        const RQVideoClipContainerPtr& container);
    RQClipViewController* currentClipViewController() const { return m_currentClipViewController; }

    // --- Clip metadata files (the dictionary read from one)
    bool clipForClipMetadataIsInCatalog(const QVariantMap& metadata) override;
    void displayClipForClipMetadata(const QVariantMap& metadata) override;

    // --- Inspector and the delegate's needs
    std::vector<platform::ObjectPtr> objectsToInspect() const override;
    void toggleInspector() override;
    void debugDumpSelectedClipInfo() override;
    std::vector<std::shared_ptr<RQVideoSource>> tapesWithClipsWithoutClipTypes() const override;

    // --- Commands
    // The state the enabling rules read, and the enabling of every registered
    // command's items from it; run whenever the selection or the undo state
    // changes, so menus, context menus and shortcuts follow at once.
    RQCommandRules::Selection commandSelection() const;
    void validateCommands();
    // The item runs the command of that action name and follows its rule.
    void registerCommand(const QString& action, QAction* item) override;
    // Zooming stretches the window vertically only: to the screen's available
    // height, keeping its horizontal position and width; zooming again
    // restores the frame it had.
    void zoom();
    // The Change Recording Date sheet; does nothing without selected clips.
    void changeDateRecorded();
    // Import: the open panel and the import sheet into the selected tape (or
    // the tape of the selected clip group); a locked tape gets its alert.
    void importClips();
    // Compress: the Compress sheet on the selected clips, else on all clips
    // of the selected containers; nothing without either.
    void compressClips();

    // --- Window and clip-area commands
    // Each hands the selection to the window of another part, opens the
    // movie viewer in the clip area or forwards to the current clip-area
    // controller; without the selection it needs it does nothing.
    //
    // The capture window on the selected tape; a locked tape gets its alert.
    void captureVideo();
    // The export sheet, the burn sheet, the iMovie events window; the print
    // window for the one selected tape or group.
    void exportSelection();
    void burnDisc();
    void showEyeMovieEventGenerator();
    void showPrintWindow();
    // The movie viewer on the selected clips: DV when every clip has its DV
    // file, else the previews; or with the DV files / the previews required.
    void openMovieViewerForClips();
    void openDVMovieViewerForClips();
    void openCompressedMovieViewerForClips();
    void openSelectedClipsInMovieViewer(bool needsDV, bool needsCompressed,
                                        const RQVideoClipContainerPtr& container);
    // A text field or clip matrix with the keyboard selects all of its own;
    // otherwise the current clip-area controller does.
    void selectAll();
    // Prints what the clip area shows.
    void printClipView();
    // To the current clip-area controller when it has them.
    void revealDVClipInFinder();
    void revealCompressedClipInFinder();
    void splitAtFront();
    bool clipAreaCanSplitAtFront() const;
    // Runs the command of that action name (the clip area's context menu)
    // when its rule lets it run now; false for an action it does not know.
    bool performCommand(const QString& action);
    // An item of a context menu that follows the rule of its action; the
    // menu's owner runs the command.
    void registerContextMenuItem(const QString& action, QAction* item);
    // The View menu's display mode items (tag 0 icons, 1 details) and the
    // Keywords item, whose check marks and title follow the state.
    void setDisplayModeMenuItems(const std::vector<QAction*>& items);
    void setKeywordsMenuItem(QAction* item);
    // Check marks and titles that follow the state (display mode, keyword pane).
    void updateMenuItemStates();
    // The display mode of the clip area (tag 0 "Icon", 1 "Detail"); choosing
    // the mode in force while the movie viewer shows returns to the clips.
    void changedClipDisplayMode(int tag);
    // Expands the keyword pane under the tapes area when it is collapsed,
    // else collapses it, with animation.
    void toggleKeywords();
    bool isKeywordPaneCollapsed() const;

    // --- What the outline forwards
    // Files dropped onto a tape: the import sheet imports them into it.
    virtual void importFilesIntoTape(const std::shared_ptr<RQVideoTape>& tape, const QStringList& paths);
    // The search in force (the toolbar's search field), or null.
    virtual std::shared_ptr<RQClipSearchMatching> currentSearchCriteria() const;

    // --- Catalog commands
    // Each adds, deletes or changes catalog items through the model's own
    // operations; confirmations are sheets on the main window through the
    // alert service. A command whose selection is missing does nothing or
    // beeps. Each user action that changes the catalog undoably is one undo
    // step titled by the command's text.
    //
    // The New Tape sheet.
    void addNewTape();
    // By the selected row: a catalog-wide group after a selected catalog-wide
    // or smart group, or at the end with "Groups" selected (either way
    // selected); the New Group sheet for one selected tape or clip group.
    void addNewGroup();
    void addNewTapeGroup();
    // The smart group editor on a new smart group.
    void addNewSmartGroup();
    // The smart group editor on the selected smart group (also a double
    // click on its icon); nothing without one.
    virtual void editSmartGroup();
    // The Delete command and the outline's Delete key: the selected outline
    // item's confirmation sheet (or the refusal for "Ungrouped"); answers
    // whether a sheet was shown. The item is the one selected when the sheet
    // opens, whatever happens before it is answered.
    virtual bool deleteSelectedOutlineItem();
    // The selected clips' previews, DV files; the selected tape's captured DV files.
    void deleteCompressedClips();
    void deleteDVClips();
    virtual void deleteOriginalCapturedClips();
    // Re-points the selected tape's clips to a folder chosen in a sheet.
    void changeTapeDVLocation();
    // Reads the DV metadata of the editable selected clips again.
    void rereadDVMetadata();
    // New thumbnails at the preferred size for the selected tape's clips
    // whose thumbnails are narrower.
    void generateBiggerClipImages();
    void sortTapesByClipDate();
    void sortTapesByName();
    void sortGroupsByClipDate();
    void sortClipsByImportOrdering();
    void sortClipsByClipDate();
    void undo();
    void redo();
    // Starts editing the one selected outline row's name.
    void editNameInOutlineView();
    // The folder sheet of changeTapeDVLocation: shows a folder-only panel on
    // the window and hands the chosen folder to `done` (never called on
    // Cancel). Tests replace it; null restores the real panel.
    using FolderPanel = std::function<void(QWidget* window, std::function<void(const QString& folder)> done)>;
    static FolderPanel setFolderPanel(FolderPanel panel);

    // --- Toolbar and search
    // Null until the toolbar is set up (with the catalog).
    RQMainToolbar* mainToolbar() const { return m_toolbar.get(); }
    WBSearchTextField* searchField() const;
    // The user changed the search field's text: the search runs 0.5 s after
    // the last change, and the cancel button shows while there is text.
    void controlTextDidChange();
    // Runs the search of the field's text, or ends every search when it is
    // empty; the field as sender (its Return) gets all its text selected.
    void searchClips(WBSearchTextField* sender = nullptr);
    // Empties the field and ends every search (the field's cancel button).
    void clearSearchField();
    // A search menu item chosen: its tag sets scope and field, which are
    // stored, and the search runs again.
    void changedSearchType(QAction* item);
    // Puts the keyboard in the search field when the toolbar shows it.
    void gotoSearchField();
    // The "Customize Toolbar…" dialog on the main window.
    void customizeToolbar();
    // Tests put a manual timer in place of the search field's delay.
    void setSearchDebounceTimer(std::unique_ptr<RQDebounceTimer> timer);

    // --- Parts of the window
    RQOutline* outline() const { return m_outline.get(); }
    QStackedWidget* clipSwapView() const { return m_clipSwapView; }
    QSplitter* mainSplitView() const { return m_mainSplitView; }
    QSplitter* tapeKeywordSplitView() const { return m_tapeKeywordSplitView; }
    PopUpImage* addPopUpButton() const { return m_addPopUpButton; }
    QMenu* addPopUpMenu() const { return m_addPopUpMenu; }
    QAction* newTapeGroupMenuItem() const { return m_newTapeGroupMenuItem; }
    QAction* newTapeMenuItem() const { return m_newTapeMenuItem; }
    QAction* newGroupMenuItem() const { return m_newGroupMenuItem; }
    QAction* newSmartGroupMenuItem() const { return m_newSmartGroupMenuItem; }
    QString searchType() const { return m_searchType; }
    QString searchSubType() const { return m_searchSubType; }

    // The outline icons.
    QIcon tapeImage() const { return m_tapeImage; }
    QIcon tapeLockedImage() const { return m_tapeLockedImage; }
    QIcon tapeGroupImage() const { return m_tapeGroupImage; }
    QIcon dvdImage() const { return m_dvdImage; }
    QIcon groupImage() const { return m_groupImage; }
    QIcon smartGroupImage() const { return m_smartGroupImage; }

    // For the window's interface builder only.
    struct Outlets {
        QMainWindow* window = nullptr;
        QWidget* outlinePlace = nullptr; // the outline's widget goes in here
        QStackedWidget* clipSwapView = nullptr;
        QSplitter* mainSplitView = nullptr;
        QSplitter* tapeKeywordSplitView = nullptr;
        QSlider* imageSizeSlider = nullptr;
        PopUpImage* addPopUpButton = nullptr;
        QMenu* addPopUpMenu = nullptr;
        QAction* newTapeGroupMenuItem = nullptr;
        QAction* newTapeMenuItem = nullptr;
        QAction* newGroupMenuItem = nullptr;
        QAction* newSmartGroupMenuItem = nullptr;
        QAction* undoMenuItem = nullptr;
        QAction* redoMenuItem = nullptr;
        QAction* zoomMenuItem = nullptr;
    };
    void setOutlets(const Outlets& outlets);

    // The object of the selection notice (selectionDidChangeNotification()) this window posts.
    platform::ObjectPtr selectionNoticeSender() const { return m_selectionNoticeSender; }
    // The main window is the application's main window: it, or a panel or
    // sheet in front of it, is active.
    bool isMainWindowOfApplication() const;

signals:
    // The user closed the main window: the application is asked to quit.
    void mainWindowCloseRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's parts, made once the catalog is read. Null outline: an
    // outline without rows; a missing clip-area controller: a placeholder
    // that shows its message.
    virtual std::unique_ptr<RQOutline> makeOutline();
    virtual RQClipAreaControllers makeClipAreaControllers();
    // Builds the toolbar and the search field's menu.
    virtual void setupToolbar();
    // The inspector panel when it has been made, else null.
    virtual RQInspector* existingInspector() const;

private:
    // --- Toolbar and search
    void setupSearchFieldMenu();
    void setSearchCriteria(const std::shared_ptr<RQSearchCriteria>& criteria);
    void selectAndDisplayTapes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes);
    void endEverySearch();

    void nibDidLoad();
    void setUpCatalog();
    bool runCatalogNotFound();
    void observeModelNotices();
    // Problems with the catalog's files (from reading it on) reported in one
    // pass, shown together in one sheet.
    void observeStorageProblems();
    void storageProblemReported(const QString& message);
    void showStorageProblems();
    void loadOutlineIcons();
    void createClipViewControllers();
    void chooseAndSetupCurrentClipViewController();
    void setupClipViewController(RQClipViewController* controller);
    void displayMessageViewerWithMessage(const QString& message);
    void resetSelectedVideoClips();
    void updateInspector();
    void appWillTerminate();
    void updateUndoMenuItems();
    // --- Catalog commands
    void sortTapes(bool byName);
    void sortClips(bool byDate);
    void connectCatalogCommands();
    // --- Window and clip-area commands
    void registerContextMenus();
    // Follows the capture window's showing and hiding with the commands' enabling.
    void watchCaptureWindow();
    int keywordPaneIndex() const;

    // Notice reactions.
    void masterCatalogDidChange(const platform::Notification& notice);
    void masterCatalogDidChangeLocation();
    void videoSourceDidChange(const platform::Notification& notice);
    void videoSourceGroupDidChange(const platform::Notification& notice);
    void clipGroupDidChange(const platform::Notification& notice);
    void smartClipGroupDidChange(const platform::Notification& notice);
    void nonTapeClipGroupDidChange(const platform::Notification& notice);
    void reloadOutline();
    void reloadItemIfItHasRow(const platform::ObjectPtr& item, bool childrenWhenExpanded);

    int findRowForOutlineItem(const platform::ObjectPtr& item);
    std::vector<platform::ObjectPtr> ancestorsOf(const platform::ObjectPtr& item) const;
    void selectOutlineRowAlone(int row);
    // The clip the dictionary names, and the tape it was found in.
    RQVideoClipPtr findVideoClipForMetadataDict(const QVariantMap& metadata,
                                                std::shared_ptr<RQVideoSource>* inTape = nullptr) const;

    QPointer<QMainWindow> m_window;
    std::unique_ptr<RQOutline> m_outline;
    QPointer<QWidget> m_outlinePlace;
    QPointer<QStackedWidget> m_clipSwapView;
    QPointer<QSplitter> m_mainSplitView;
    QPointer<QSplitter> m_tapeKeywordSplitView;
    QPointer<QSlider> m_imageSizeSlider;
    QPointer<PopUpImage> m_addPopUpButton;
    QPointer<QMenu> m_addPopUpMenu;
    QPointer<QAction> m_newTapeGroupMenuItem;
    QPointer<QAction> m_newTapeMenuItem;
    QPointer<QAction> m_newGroupMenuItem;
    QPointer<QAction> m_newSmartGroupMenuItem;
    QPointer<QAction> m_undoMenuItem;
    QPointer<QAction> m_redoMenuItem;

    std::shared_ptr<RQMasterCatalog> m_masterCatalog;
    std::shared_ptr<platform::UndoManager> m_undoManager;
    std::vector<platform::ObserverToken> m_observers;
    QStringList m_storageProblems;

    std::unique_ptr<RQClipViewController> m_multiContainerClipViewController;
    std::unique_ptr<RQClipViewController> m_videoTapeClipViewController;
    std::unique_ptr<RQClipViewController> m_clipContainerClipViewController;
    std::unique_ptr<RQClipViewController> m_movieViewerClipViewController;
    std::unique_ptr<RQClipViewController> m_messageClipViewController;
    RQClipViewController* m_currentClipViewController = nullptr;
    RQClipViewController* m_lastClipViewController = nullptr;

    RQVideoClipList m_selectedVideoClips;
    platform::ObjectPtr m_selectionNoticeSender;
    QString m_searchType;
    QString m_searchSubType;
    QRect m_unzoomedFrame;
    std::vector<std::pair<QString, QPointer<QAction>>> m_commandItems;
    // --- Window and clip-area commands
    std::vector<std::pair<QString, QPointer<QAction>>> m_contextCommandItems;
    std::vector<QPointer<QAction>> m_displayModeMenuItems;
    QPointer<QAction> m_keywordsMenuItem;
    platform::ObserverToken m_displayModeMenuObserver;
    // --- Toolbar and search
    std::unique_ptr<RQMainToolbar> m_toolbar;
    std::unique_ptr<RQDebounceTimer> m_searchDebounce;
    std::shared_ptr<RQSearchCriteria> m_currentSearchCriteria;
    platform::ObserverToken m_displayModeObserver;

    QIcon m_tapeImage, m_tapeLockedImage, m_tapeGroupImage, m_dvdImage, m_groupImage, m_smartGroupImage;
};
