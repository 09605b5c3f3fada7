#pragma once

#include "platform/NotificationCenter.h"
#include "widgets/RQInspectable.h"
#include "widgets/RQWindowController.h"

#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QWindow;
namespace platform {
class UndoManager;
}

// The shared inspector panel: a tool window that shows the details of what is
// selected in the window that last became the application's main window.
// It keeps a registry of inspectors, asks them in turn which one shows the
// objects, swaps that one's view in and hands it the objects; when none
// accepts them a placeholder shows an empty view.
//
// The panel floats above other windows when the preference asks for it,
// records its visibility in the preferences, and while it is active sends
// undo and redo to the catalog's undo manager. Pushed selections are ignored
// while the panel is inactive (hidden); showing it reads the main window's
// objects again.
//
// One per process (sharedController), never destroyed. Main thread only.
class RQInspectorController : public RQWindowController, public RQInspector {
    Q_OBJECT

public:
    using UndoManagerSource = std::function<std::shared_ptr<platform::UndoManager>()>;

    static RQInspectorController& sharedController();
    // Null until sharedController() made it: selection changes never create the panel.
    static RQInspectorController* existingSharedController();
    // Where undo and redo chosen in the panel go (the catalog's undo manager).
    static void setUndoManagerSource(UndoManagerSource source);

    RQInspectorController();
    ~RQInspectorController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("InspectorWindow"); }
    bool buildInterface() override;
    void windowDidLoad() override;
    void showWindow() override;
    void windowWillClose(QWidget* window) override;

    // Hides a floating visible panel; otherwise shows it and brings it to the front.
    void toggleInspectorWindowVisibility();
    bool shouldLoadInspector() const { return m_shouldLoadInspector; }

    void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    // The current inspector when it accepts, else the first registered one
    // that does, else the placeholder.
    RQInspector* inspectorToInspectObjects(const std::vector<platform::ObjectPtr>& objects,
                                           const QString& context);
    void registerInspector(std::unique_ptr<RQInspector> inspector);
    RQInspector* noObjectsToInspectInspector();
    RQInspector* currentInspector() const { return m_currentInspector; }
    const std::vector<std::unique_ptr<RQInspector>>& registeredInspectors() const
    {
        return m_registeredInspectors;
    }
    // The registered inspector of a class, or null.
    template <class T> T* inspectorOfClass() const
    {
        for (const auto& inspector : m_registeredInspectors) {
            if (auto* found = dynamic_cast<T*>(inspector.get()))
                return found;
        }
        return nullptr;
    }

    // The panel stopped being the active window.
    void windowDidResignKey();
    std::shared_ptr<platform::UndoManager> windowWillReturnUndoManager() const;
    bool isFloating() const;

    // For the interface builder only.
    void setInspectorTabView(QStackedWidget* view) { m_inspectorTabView = view; }
    QStackedWidget* inspectorTabView() const { return m_inspectorTabView; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addInspectors();
    void someWindowBecameMain(QWindow* window);
    void possiblyInspectObjectsInMainWindow();
    void displayInspector(RQInspector* inspector, const std::vector<platform::ObjectPtr>& objects,
                          const QString& context);
    void prefDidChange(const platform::Notification& notice);
    void applyFloatingState();
    void setUpUndoActions(QWidget* window);
    void updateUndoActions();
    bool isUndoKeyForCatalog(QObject* watched, const QKeyEvent& key) const;

    QPointer<QStackedWidget> m_inspectorTabView;
    RQInspector* m_currentInspector = nullptr;
    bool m_shouldLoadInspector = false;
    std::vector<std::unique_ptr<RQInspector>> m_registeredInspectors;
    std::unique_ptr<RQInspector> m_nothingInspector;
    QPointer<QWidget> m_mainWindow;
    QPointer<QAction> m_undoAction;
    QPointer<QAction> m_redoAction;
    bool m_wasActive = false;
    platform::ObserverToken m_prefsObserver;
};
