/*
 * Builds a controller's window on first request and follows it until it closes. window() calls
 * loadNib(), which runs the subclass's buildInterface() and then windowDidLoad(), where the
 * controller becomes the window's delegate and event filter. From then on eventFilter() saves the
 * frame and turns a close into windowShouldClose() and windowWillClose(). A list shared by all
 * controllers ties windows to their delegates and window controllers, for lookup by class.
 */
#include "widgets/RQWindowController.h"

#include "catalog/support/RQLogger.h"
#include "platform/Assert.h"
#include "platform/UserDefaults.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMetaObject>

#include <vector>

namespace {

// The application's window list: every window a controller has built or
// enlisted, in order of first appearance, with its delegate and its window
// controller. Entries of deleted windows are dropped as they are met.
struct WindowEntry {
    // QPointer turns null when its object is deleted, so the list owns nothing and a null window
    // marks an entry to drop.
    QPointer<QWidget> window;
    QPointer<QObject> delegate;
    QPointer<QObject> windowController;
};

std::vector<WindowEntry>& windowList()
{
    static std::vector<WindowEntry> list;
    return list;
}

// Finds the window's entry or appends one. Use the reference at once: a later call may erase or
// add entries and so move them.
WindowEntry& entryForWindow(QWidget* window)
{
    auto& list = windowList();
    std::erase_if(list, [](const WindowEntry& entry) { return entry.window.isNull(); });
    for (auto& entry : list) {
        if (entry.window == window)
            return entry;
    }
    list.push_back(WindowEntry{window, nullptr, nullptr});
    return list.back();
}

// Unlike entryForWindow(), this leaves the list untouched, so asking about an unknown window does
// not enlist it.
const WindowEntry* findEntry(const QWidget* window)
{
    for (const auto& entry : windowList()) {
        if (!entry.window.isNull() && entry.window == window)
            return &entry;
    }
    return nullptr;
}

bool isOfClass(const QObject* object, const QMetaObject& controllerClass)
{
    return object && object->metaObject()->inherits(&controllerClass);
}

// Window frames live in the user defaults, one data value per autosave name.
QString frameKey(const QString& name)
{
    return QStringLiteral("Window Frame ") + name;
}

void saveWindowFrame(const QString& name, const QWidget* window)
{
    platform::UserDefaults::standardUserDefaults().setObject(window->saveGeometry(), frameKey(name));
}

void restoreWindowFrame(const QString& name, QWidget* window)
{
    const QVariant saved = platform::UserDefaults::standardUserDefaults().objectForKey(frameKey(name));
    // The type check passes over a value that is not the byte array saveWindowFrame() stores.
    if (saved.typeId() == QMetaType::QByteArray)
        window->restoreGeometry(saved.toByteArray()); // ignores data it cannot read
}

} // namespace

RQWindowController::RQWindowController(QObject* parent) : QObject(parent) {}

RQWindowController::~RQWindowController()
{
    // The filter comes off before the delete so that events sent while the window is destroyed do
    // not reach this half-destroyed controller. If the window has already gone, the QPointer is
    // null and nothing is deleted twice.
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

QWidget* RQWindowController::findWindowForControllerClass(const QMetaObject& controllerClass)
{
    for (const auto& entry : windowList()) {
        if (entry.window.isNull())
            continue;
        if (isOfClass(entry.delegate, controllerClass) || isOfClass(entry.windowController, controllerClass))
            return entry.window;
    }
    return nullptr;
}

QObject* RQWindowController::delegateOfWindow(const QWidget* window)
{
    const WindowEntry* entry = findEntry(window);
    return entry ? entry->delegate.data() : nullptr;
}

void RQWindowController::setWindowController(QWidget* window, QObject* controller)
{
    if (window)
        entryForWindow(window).windowController = controller;
}

QObject* RQWindowController::windowControllerOfWindow(const QWidget* window)
{
    const WindowEntry* entry = findEntry(window);
    return entry ? entry->windowController.data() : nullptr;
}

void RQWindowController::init()
{
    // Asked here and not in the constructor, where a virtual call would not yet reach the
    // subclass's override.
    if (loadsNibWhenControllerCreated())
        loadNib();
}

QString RQWindowController::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

void RQWindowController::loadNib()
{
    if (m_window) {
        RQLogger::appendln(
            QStringLiteral("%1 - loadNib: called when the window was already loaded.").arg(className()));
        return;
    }
    const QString name = nibName();
    RQ_ASSERT(!name.isEmpty(), "nibName returned nil. Can't load a nil nib.");

    if (!buildInterface()) {
        RQLogger::appendln(
            QStringLiteral("%1 - loadNib: the nib %2 was not successfully loaded.").arg(className(), name));
        return;
    }
    if (m_window)
        windowDidLoad();
    else
        RQLogger::appendln(
            QStringLiteral("%1 -loadNib: The nib was loaded but the window outlet is nil.").arg(className()));
}

void RQWindowController::setWindow(QWidget* window)
{
    m_window = window;
    // Only enlists the window; the delegate is set later, in windowDidLoad(), once
    // buildInterface() has returned true.
    if (window)
        entryForWindow(window);
}

void RQWindowController::windowDidLoad()
{
    becomeDelegateOfWindow(m_window);
    const QString autosaveName = windowFrameAutosaveName();
    if (!autosaveName.isEmpty())
        setFrameAutosaveName(m_window, autosaveName);
}

void RQWindowController::becomeDelegateOfWindow(QWidget* window)
{
    if (!window)
        return;
    entryForWindow(window).delegate = this;
    window->installEventFilter(this);
}

void RQWindowController::setFrameAutosaveName(QWidget* window, const QString& name)
{
    if (!window)
        return;
    m_frameAutosaveName = name;
    restoreWindowFrame(name, window);
    window->installEventFilter(this); // installing twice keeps one filter
}

QWidget* RQWindowController::window()
{
    // After a failed build m_window is still null, so the next call tries again.
    if (!m_window)
        loadNib();
    return m_window;
}

void RQWindowController::showWindow()
{
    QWidget* w = window();
    if (!w)
        return;
    // The attribute holds for this show() only; putting the old value back lets a later
    // showWindowAndMakeKey() activate as usual.
    const bool wasSet = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->raise();
    w->setAttribute(Qt::WA_ShowWithoutActivating, wasSet);
}

void RQWindowController::showWindowAndMakeKey()
{
    QWidget* w = window();
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

bool RQWindowController::windowShouldClose(QWidget*)
{
    return true;
}

void RQWindowController::windowWillClose(QWidget* window)
{
    // A window that is kept also keeps its controller: the controller's own flag counts only when
    // this one is true.
    if (!windowIsReleasedWhenClosed())
        return;
    // The window survives the close in progress: it goes at the end of this pass.
    if (window == m_window) {
        // Clearing the pointer makes isWindowLoaded() false at once, so a surviving controller
        // builds a new window on the next window() call, and the destructor leaves the old one to
        // deleteLater().
        m_window->removeEventFilter(this);
        m_window->deleteLater();
        m_window = nullptr;
    }
    if (controllerIsReleasedWhenWindowClosed())
        deleteLater();
}

bool RQWindowController::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || window != m_window)
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // Moves and resizes before the window is shown, such as those from restoring the frame,
        // are not saved.
        if (!m_frameAutosaveName.isEmpty() && window->isVisible())
            saveWindowFrame(m_frameAutosaveName, window);
        break;
    case QEvent::Close:
        // If another object has become the delegate, this controller neither vetoes the close nor
        // applies its release rules.
        if (delegateOfWindow(window) != this)
            break;
        // Saved before the veto is asked, so a refused close stores the frame too.
        if (!m_frameAutosaveName.isEmpty())
            saveWindowFrame(m_frameAutosaveName, window);
        if (!windowShouldClose(window)) {
            // ignore() tells the closing code that the window stays open, and returning true keeps
            // the event from the window itself.
            event->ignore();
            return true;
        }
        // The window is still valid after this call, since its release is deferred, so the event
        // can go on to it.
        windowWillClose(window);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
