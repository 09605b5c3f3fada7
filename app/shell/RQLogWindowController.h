#pragma once

#include "catalog/support/RQLoggerListener.h"
#include "widgets/RQWindowController.h"

#include <QPointer>
#include <QString>

#include <memory>

#include <QPlainTextEdit>

// The log window: a listener of the application log from its creation, so it
// holds the whole log; the text collects in the controller until the window
// is first shown. Closing only hides the window, and later text goes on into
// the same text view. Interface "LogWindow". Main thread only.
class RQLogWindowController : public RQWindowController, public RQLoggerListener {
    Q_OBJECT

public:
    explicit RQLogWindowController(QObject* parent = nullptr);
    ~RQLogWindowController() override;

    // Registers with the log, which sends "Logging started ..." at once.
    void init() override;
    QString nibName() const override { return QStringLiteral("LogWindow"); }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return false; }
    bool controllerIsReleasedWhenWindowClosed() const override { return false; }

    void appendLogString(const QString& text) override;
    // Replaces the base: the window keeps no delegate and no autosave name.
    void windowDidLoad() override;
    // The window's Clear button: empties the text view.
    void clear();

    QPlainTextEdit* logTextView() const { return m_logTextView; }
    void setLogTextView(QPlainTextEdit* view) { m_logTextView = view; }

private:
    QPointer<QPlainTextEdit> m_logTextView;
    QString m_logBeforeWindowCreated;
    std::shared_ptr<RQLoggerListener> m_registration;
};
