#pragma once

#include "catalog/keywords/RQKeyword.h"
#include "catalog/model/RQVideoClipContainer.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class RQMainWindowAccess;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;
class QWidget;
class RQKeywordHandler;
class RQKeywordOutlineModel;

// The keyword pane of the main window: the catalog's keyword tree with a
// check box per keyword for the clips selected in the main window (on when
// every selected clip carries the keyword, mixed when some do; a parent shows
// what its descendants show). Ticking a box only records a pending
// assignment, for the keyword and all its descendants; Assign applies them to
// every selected clip. Pending assignments are dropped when the clip
// selection changes, when a selected clip's keywords change and when the
// keyword store is replaced. Keywords are added as siblings or children,
// renamed in place, deleted after a confirmation and reordered by dragging.
//
// The controller lives as long as the main window (its view is a child of
// the window). Main thread only.
class RQKeywordController : public QObject {
    Q_OBJECT

public:
    struct Outlets {
        QWidget* view = nullptr;
        QTreeView* keywordOutlineView = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* removeButton = nullptr;
        QPushButton* searchButton = nullptr;
        QPushButton* assignButton = nullptr;
        QLabel* numberSelectedTF = nullptr;
        QDialog* addKeywordWindow = nullptr;
        QLineEdit* keywordTF = nullptr;
        QRadioButton* childChoice = nullptr;
        QRadioButton* siblingChoice = nullptr;
    };
    enum class Checkbox { Off = 0, On = 1, Mixed = -1 };

    // Puts the pane into the main window's keyword place; the pane is set up
    // on the next pass of the event loop. Answers the controller (owned by the window).
    static RQKeywordController* installInMainWindow(RQMainWindowAccess& mainWindowController);

    explicit RQKeywordController(RQMainWindowAccess& mainWindowController, QObject* parent = nullptr);
    ~RQKeywordController() override;

    QWidget* mainWindow() const;
    const Outlets& outlets() const { return m_outlets; }
    RQKeywordOutlineModel* model() const { return m_model; }
    std::shared_ptr<RQKeywordHandler> keywordHandler() const { return m_keywordHandler; }
    const RQVideoClipList& selectedVideoClips() const { return m_selectedVideoClips; }
    bool hasPendingAssignments() const { return !m_changeDict.empty(); }

    Checkbox checkboxValueForKeyword(const RQKeyword& keyword) const;
    // Records "All" (checked) or "None" for the keyword and every descendant.
    void setKeywordToChecked(const RQKeyword::Ptr& keyword, bool checked);
    RQKeyword::Ptr selectedKeyword() const;
    void selectItemInOutline(const RQKeyword::Ptr& keyword);

    // Actions.
    void newKeyword();
    void addKeyword();
    void cancelAddKeyword();
    void removeKeyword();
    void assign();
    void search() {}

    // The keyword a drag started in this pane carries, during the drag.
    RQKeyword::Ptr draggedKeyword() const { return m_draggedKeyword; }
    void setDraggedKeyword(const RQKeyword::Ptr& keyword) { m_draggedKeyword = keyword; }

    void setupKeywordController();

private:
    void buildView();
    void buildAddKeywordWindow();
    void fillSelectionStateDict();
    void updateUI();
    void reloadOutline();
    void clipSelectionChanged();
    void selectedVideoClipDidChange(const platform::Notification& notice);
    void keywordHandlerInvalidated();
    void observeSelectedClips();

    RQMainWindowAccess& m_mainWindowController;
    Outlets m_outlets;
    RQKeywordOutlineModel* m_model = nullptr;
    std::shared_ptr<RQKeywordHandler> m_keywordHandler;
    RQVideoClipList m_selectedVideoClips;
    std::unordered_set<const platform::Object*> m_observedClips;
    // For every keyword, how many selected clips carry it or a descendant.
    std::unordered_map<const RQKeyword*, int> m_selectionStateDict;
    // Pending assignments: true for "All", false for "None".
    std::map<const RQKeyword*, std::pair<RQKeyword::Ptr, bool>> m_changeDict;
    RQKeyword::Ptr m_draggedKeyword;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_clipObserver;
};
