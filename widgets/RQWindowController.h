#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

// Base of the window and sheet controllers. A controller builds its one window
// on demand through its buildInterface() (the one way a window's interface is
// made: the subclass creates the widgets, fills its outlets and hands the
// window to setWindow()), watches the window's close as its delegate, keeps the
// window's frame in the user defaults under an autosave name, and by three
// per-class flags decides whether the interface is built at creation and
// whether the window and the controller itself are given up when the window
// closes.
//
// Ownership: the controller owns its window (a top-level widget without a
// parent). A controller whose window and controller flags are both true owns
// itself: it deletes itself (deferred to the end of the event-loop pass) when
// its window closes, so callers create it with create<T>() and keep no
// pointer. Any other controller belongs to its creator (a QObject parent or a
// holder that deletes it).
//
// Closing: a built window does not veto its own close; windowShouldClose() is
// the one veto. A sheet that ends (QDialog::done) closes its window through
// close() when its controller wants the release rules to apply.
//
// Main thread only.
class RQWindowController : public QObject {
    Q_OBJECT

public:
    // Creates a controller and runs init(), which builds the window at once
    // when the class's loadsNibWhenControllerCreated() says so.
    template <class T, class... Args> static T* create(Args&&... args)
    {
        T* controller = new T(std::forward<Args>(args)...);
        controller->init();
        return controller;
    }

    explicit RQWindowController(QObject* parent = nullptr);
    ~RQWindowController() override;

    // The first window, in the application's window list (order of first
    // appearance), whose delegate, or else whose window controller, is of the
    // class or a subclass of it; null when none. Hidden windows count.
    static QWidget* findWindowForControllerClass(const QMetaObject& controllerClass);
    template <class T> static QWidget* findWindowForControllerClass()
    {
        return findWindowForControllerClass(T::staticMetaObject);
    }
    // The window's delegate (a controller of this class family) or null.
    static QObject* delegateOfWindow(const QWidget* window);
    // Controllers not derived from this class enlist their window here so the
    // lookup finds it through them.
    static void setWindowController(QWidget* window, QObject* controller);
    static QObject* windowControllerOfWindow(const QWidget* window);

    // Extends: subclasses call the base first.
    virtual void init();

    // The interface's name, for messages; a controller that builds a window names it.
    virtual QString nibName() const { return {}; }
    // Creates the widgets, fills the outlets and hands the window to
    // setWindow(). Returns false when the interface could not be built
    // (nothing is then kept). Returning true without a window is an interface
    // whose window outlet is not connected. The base builds nothing.
    virtual bool buildInterface() { return false; }
    virtual bool loadsNibWhenControllerCreated() const { return false; }
    virtual bool windowIsReleasedWhenClosed() const { return false; }
    virtual bool controllerIsReleasedWhenWindowClosed() const { return false; }
    virtual QString windowFrameAutosaveName() const { return {}; }

    // Builds the interface (logging and ignoring a second call); a controller
    // without an interface name is a programming fault (assertion).
    void loadNib();
    // Called once the builder has set the window: makes this controller the
    // window's delegate and gives it the frame autosave name.
    virtual void windowDidLoad();

    // The window, building it first when it is not loaded; null when that failed.
    virtual QWidget* window();
    // Shows the window and brings it to the front without activating it.
    virtual void showWindow();
    // Shows, raises and activates the window.
    virtual void showWindowAndMakeKey();
    bool isWindowLoaded() const { return !m_window.isNull(); }

    // Window-delegate operations.
    virtual bool windowShouldClose(QWidget* window);
    virtual void windowWillClose(QWidget* window);

    // For builders only: sets the window outlet and enlists the window.
    void setWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Makes this controller the window's delegate: its close goes through
    // windowShouldClose() and windowWillClose().
    void becomeDelegateOfWindow(QWidget* window);
    // Restores the window's frame saved under the name, and saves it from now on.
    void setFrameAutosaveName(QWidget* window, const QString& name);

private:
    QString className() const;

    QPointer<QWidget> m_window;
    QString m_frameAutosaveName;
};
