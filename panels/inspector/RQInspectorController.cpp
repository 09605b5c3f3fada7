/*
 * Runs the shared inspector panel: it follows the application's main window, reads the objects
 * that window offers, picks an inspector for them and swaps its view into a stacked widget. Focus
 * changes, pushed selections and the loading or showing of the panel lead to displayInspector.
 * m_shouldLoadInspector gates that path, so it must be set before objects are read.
 * m_currentInspector points into the registry or at the placeholder, both owned here. Typed text
 * is committed by the current inspector before the panel hides, loses activation or changes
 * inspector.
 */
#include "panels/inspector/RQInspectorController.h"

#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "panels/inspector/RQClipGroupInspector.h"
#include "panels/inspector/RQNothingInspector.h"
#include "panels/inspector/RQSmartGroupInspector.h"
#include "panels/inspector/RQTapeGroupInspector.h"
#include "panels/inspector/RQVideoClipInspector.h"
#include "panels/inspector/RQVideoTapeInspector.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Returned by reference so that sharedController() can fill the pointer and the destructor can
// clear it.
RQInspectorController*& sharedInstance()
{
    static RQInspectorController* instance = nullptr;
    return instance;
}

// A function-local static is constructed on first use, so the source can be set before the
// controller exists.
RQInspectorController::UndoManagerSource& undoManagerSource()
{
    static RQInspectorController::UndoManagerSource source;
    return source;
}

bool buildInspectorWindow(RQWindowController& owner)
{
    // The cast is unchecked: the owner must be an RQInspectorController, as it is when
    // buildInterface() passes itself.
    auto& controller = static_cast<RQInspectorController&>(owner);
    auto* panel = new QWidget(nullptr, Qt::Tool);
    panel->setObjectName(QStringLiteral("inspectorWindow"));
    panel->setWindowTitle(platform::tr("Inspector"));
    auto* tabView = new QStackedWidget(panel);
    tabView->setObjectName(QStringLiteral("inspectorTabView"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabView);
    panel->resize(300, 460);
    controller.setInspectorTabView(tabView);
    controller.setWindow(panel);
    return true;
}

// The window's controller or delegate as an inspectable window, or null.
RQInspectable* inspectableOfWindow(const QWidget* window)
{
    // A delegate wins over the window controller. With neither, the cast of a null pointer gives
    // null, which callers treat as a window that offers nothing.
    QObject* controller = RQWindowController::delegateOfWindow(window);
    if (!controller)
        controller = RQWindowController::windowControllerOfWindow(window);
    return dynamic_cast<RQInspectable*>(controller);
}

// Callers must rule out a null window first, as canBecomeMain() does: a widget without a native
// window has a null handle too and would match it.
QWidget* widgetOfWindow(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

// An ordinary window: the panel, dialogs and tool windows never become main.
bool canBecomeMain(const QWindow* window)
{
    return window && window->type() == Qt::Window;
}

} // namespace

RQInspectorController& RQInspectorController::sharedController()
{
    if (!sharedInstance()) {
        // The pointer is stored before init() runs, so a call to sharedController() made during
        // init() gets this object instead of creating a second one.
        sharedInstance() = new RQInspectorController;
        sharedInstance()->init();
    }
    return *sharedInstance();
}

RQInspectorController* RQInspectorController::existingSharedController()
{
    return sharedInstance();
}

void RQInspectorController::setUndoManagerSource(UndoManagerSource source)
{
    undoManagerSource() = std::move(source);
}

RQInspectorController::RQInspectorController() = default;

RQInspectorController::~RQInspectorController()
{
    // A controller constructed directly must not clear the pointer to the shared one.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

void RQInspectorController::init()
{
    RQWindowController::init();
    addInspectors();
    // The window that is main when the panel is made counts as having become main.
    if (QWindow* focus = QGuiApplication::focusWindow(); canBecomeMain(focus))
        m_mainWindow = widgetOfWindow(focus);
    // Without a focused ordinary window, the first visible one that can be inspected stands in, so
    // the panel has something to read when it loads.
    if (!m_mainWindow) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowType() == Qt::Window && inspectableOfWindow(widget)) {
                m_mainWindow = widget;
                break;
            }
        }
    }
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &RQInspectorController::someWindowBecameMain);
    m_prefsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PrefsValue::DidChangeNotification,
        [this](const platform::Notification& notice) { prefDidChange(notice); });
}

// The order matters: inspectorToInspectObjects() takes the first inspector that accepts. The smart
// group inspector derives from the clip group inspector and is asked after it.
void RQInspectorController::addInspectors()
{
    registerInspector(std::make_unique<RQVideoClipInspector>());
    registerInspector(std::make_unique<RQVideoTapeInspector>());
    registerInspector(std::make_unique<RQClipGroupInspector>());
    registerInspector(std::make_unique<RQTapeGroupInspector>());
    registerInspector(std::make_unique<RQSmartGroupInspector>());
}

void RQInspectorController::registerInspector(std::unique_ptr<RQInspector> inspector)
{
    m_registeredInspectors.push_back(std::move(inspector));
}

// Made on first need and kept outside the registry, so neither the search for an accepting
// inspector nor inspectorOfClass() comes across it.
RQInspector* RQInspectorController::noObjectsToInspectInspector()
{
    if (!m_nothingInspector)
        m_nothingInspector = std::make_unique<RQNothingInspector>();
    return m_nothingInspector.get();
}

void RQInspectorController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    QWidget* panel = RQWindowController::window();
    panel->installEventFilter(this);
    setUpUndoActions(panel);
    applyFloatingState();
    // Set before the read below, because inspectObjects() drops everything while this is false.
    m_shouldLoadInspector = true;
    possiblyInspectObjectsInMainWindow();
}

void RQInspectorController::setUpUndoActions(QWidget* panel)
{
    m_undoAction = new QAction(platform::tr("Undo"), panel);
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = new QAction(platform::tr("Redo"), panel);
    // Ctrl+Shift+Z beside the desktop's redo keys, once: a key given twice
    // is ambiguous and runs neither.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence shiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (!redoKeys.contains(shiftZ))
        redoKeys << shiftZ;
    m_redoAction->setShortcuts(redoKeys);
    for (QAction* action : {m_undoAction.data(), m_redoAction.data()}) {
        action->setShortcutContext(Qt::WindowShortcut);
        panel->addAction(action);
    }
    // A text field would take Ctrl+Z for its own typing even when all of it
    // has gone into the catalog; the fields of the panel are watched so the
    // keys then reach these actions.
    connect(qApp, &QApplication::focusChanged, this, [this, panel](QWidget*, QWidget* now) {
        if (qobject_cast<QLineEdit*>(now) && now->window() == panel)
            now->installEventFilter(this);
    });
    connect(m_undoAction, &QAction::triggered, this, [this] {
        // Typed text goes in first, so undo acts on it like on any other edit.
        if (m_currentInspector)
            m_currentInspector->inspectorWindowDidResignKey();
        // The manager is asked for at each trigger, not stored, and may be null; undo then does
        // nothing.
        const auto manager = windowWillReturnUndoManager();
        if (manager && manager->canUndo())
            manager->undo();
    });
    connect(m_redoAction, &QAction::triggered, this, [this] {
        const auto manager = windowWillReturnUndoManager();
        if (manager && manager->canRedo())
            manager->redo();
    });
}

bool RQInspectorController::isUndoKeyForCatalog(QObject* watched, const QKeyEvent& key) const
{
    // Text typed and not yet taken is undone in the field; otherwise the
    // key undoes the last catalog edit, as everywhere else in the panel.
    auto* field = qobject_cast<QLineEdit*>(watched);
    // isModified() is set by typing and reset by setText(). A freshly loaded field therefore
    // leaves Ctrl+Z to the catalog, while a field with typed text keeps it.
    if (!field || !isWindowLoaded() ||
        field->window() != const_cast<RQInspectorController*>(this)->window() || field->isModified())
        return false;
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : {m_undoAction.data(), m_redoAction.data()}) {
        if (action && action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    }
    return false;
}

std::shared_ptr<platform::UndoManager> RQInspectorController::windowWillReturnUndoManager() const
{
    return undoManagerSource() ? undoManagerSource()() : nullptr;
}

void RQInspectorController::showWindow()
{
    m_shouldLoadInspector = true;
    RQWindowController::showWindowAndMakeKey();
}

// A panel that is not loaded counts as not floating. The const_cast is needed because window() is
// not const.
bool RQInspectorController::isFloating() const
{
    QWidget* panel = isWindowLoaded() ? const_cast<RQInspectorController*>(this)->window() : nullptr;
    return panel && panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void RQInspectorController::applyFloatingState()
{
    QWidget* panel = window();
    const bool floats = Prefs::sharedPrefs().inspectorFloatsAboveOtherWindows();
    // Leaving early when the state already matches spares a shown panel from being hidden and
    // shown again for nothing.
    if (panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == floats)
        return;
    // Changing the flags hides a shown window; it comes back where it was.
    const bool visible = panel->isVisible();
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, floats);
    if (visible)
        panel->show();
}

void RQInspectorController::toggleInspectorWindowVisibility()
{
    QWidget* panel = window();
    if (!panel)
        return;
    // Being visible is not enough to hide the panel, since one that does not float may be covered
    // by other windows. Floating and visible: it hides and false is saved. Visible but not
    // floating: it is refreshed and brought forward.
    if (Prefs::sharedPrefs().inspectorFloatsAboveOtherWindows() && panel->isVisible()) {
        // Typed text is committed while the panel is still up, before it hides and the flag stops
        // further loading.
        windowDidResignKey();
        panel->hide();
        m_shouldLoadInspector = false;
    } else {
        m_shouldLoadInspector = true;
        possiblyInspectObjectsInMainWindow();
        panel->update();
        RQWindowController::showWindowAndMakeKey();
    }
    // Saves what isVisible() reports after either branch, so the preference follows the panel's
    // real state.
    Prefs::sharedPrefs().setInspectorWindowVisible(panel->isVisible());
}

void RQInspectorController::windowWillClose(QWidget* window)
{
    RQWindowController::windowWillClose(window);
    // Closing counts as losing activation, so typed text is committed before the flag makes later
    // selections be ignored.
    windowDidResignKey();
    m_shouldLoadInspector = false;
    Prefs::sharedPrefs().setInspectorWindowVisible(false);
}

void RQInspectorController::windowDidResignKey()
{
    if (m_currentInspector)
        m_currentInspector->inspectorWindowDidResignKey();
}

bool RQInspectorController::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it runs a shortcut, and a widget that accepts it gets the
    // key as ordinary input. Returning true here keeps the event from the field, which would
    // accept it.
    if (event->type() == QEvent::ShortcutOverride &&
        isUndoKeyForCatalog(watched, *static_cast<QKeyEvent*>(event)))
        return true; // left unaccepted, so the shortcut of the panel's Undo or Redo runs
    if (isWindowLoaded() && watched == window()) {
        if (event->type() == QEvent::WindowActivate)
            m_wasActive = true;
        else if (event->type() == QEvent::WindowDeactivate && m_wasActive) {
            m_wasActive = false;
            windowDidResignKey();
        }
    }
    return RQWindowController::eventFilter(watched, event);
}

void RQInspectorController::inspectObjects(const std::vector<platform::ObjectPtr>& objects,
                                           const QString& context)
{
    // Selections that arrive while the panel is hidden are dropped, not queued; toggling it back
    // on reads the main window's objects afresh.
    if (!m_shouldLoadInspector)
        return;
    displayInspector(inspectorToInspectObjects(objects, context), objects, context);
}

RQInspector* RQInspectorController::inspectorToInspectObjects(const std::vector<platform::ObjectPtr>& objects,
                                                              const QString& context)
{
    // Asking the current inspector first keeps the view in place when several inspectors accept
    // the same objects. The registry order decides just when it declines.
    if (m_currentInspector && m_currentInspector->canInspectObjects(objects, context))
        return m_currentInspector;
    for (const auto& inspector : m_registeredInspectors) {
        if (inspector->canInspectObjects(objects, context))
            return inspector.get();
    }
    return noObjectsToInspectInspector();
}

void RQInspectorController::displayInspector(RQInspector* inspector,
                                             const std::vector<platform::ObjectPtr>& objects,
                                             const QString& context)
{
    // When the same inspector stays, the view is left alone and just the objects change. On a swap
    // the old inspector is told first, then the new one, and the new one gets its objects last,
    // when its view is already in place.
    if (inspector != m_currentInspector) {
        // The outgoing inspector commits what was typed in it before it lets go.
        if (m_currentInspector)
            m_currentInspector->viewWillBeSwappedOut();
        inspector->viewWillBeSwappedIn();
        if (m_inspectorTabView) {
            // removeWidget() takes a view out of the stack without deleting it, so an inspector
            // can show the same view again later. Index 0 is removed until the count reaches zero.
            while (m_inspectorTabView->count() > 0)
                m_inspectorTabView->removeWidget(m_inspectorTabView->widget(0));
            if (QWidget* view = inspector->inspectorView())
                m_inspectorTabView->addWidget(view);
        }
        m_currentInspector = inspector;
        // The panel passes keyboard focus on to the new inspector's first field. An inspector
        // without one leaves the earlier proxy unchanged.
        if (QWidget* first = inspector->initialFirstResponder(); first && isWindowLoaded())
            window()->setFocusProxy(first);
    }
    inspector->inspectObjects(objects, context);
}

// The focus window is null when the application loses focus, and a tool window when the panel is
// used. Both are turned away, so the panel goes on showing the last main window's objects.
void RQInspectorController::someWindowBecameMain(QWindow* window)
{
    if (!canBecomeMain(window))
        return;
    QWidget* widget = widgetOfWindow(window);
    if (!widget || (isWindowLoaded() && widget == RQWindowController::window()))
        return;
    m_mainWindow = widget;
    possiblyInspectObjectsInMainWindow();
}

void RQInspectorController::possiblyInspectObjectsInMainWindow()
{
    // The QPointer becomes null when the window is destroyed; the panel then keeps what it shows.
    if (!m_mainWindow)
        return;
    if (RQInspectable* inspectable = inspectableOfWindow(m_mainWindow)) {
        inspectObjects(inspectable->objectsToInspect(), inspectable->inspectingContext());
        return;
    }
    RQLogger::appendln(QStringLiteral("The main window delegate doesn't implement inspectable interface."));
    // An empty selection replaces the previous window's objects, which no longer belong to the
    // main window.
    inspectObjects({}, QString());
}

void RQInspectorController::prefDidChange(const platform::Notification& notice)
{
    // The notice carries the name of the changed preference. A panel not loaded yet can be
    // skipped, because windowDidLoad() applies the floating state itself.
    if (notice.value.toString() != PrefsKey::InspectorFlaotsAboveOtherWindows || !isWindowLoaded())
        return;
    applyFloatingState();
}

bool RQInspectorController::buildInterface()
{
    return buildInspectorWindow(*this);
}
