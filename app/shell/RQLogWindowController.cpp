#include "app/shell/RQLogWindowController.h"

#include "catalog/support/RQLogger.h"
#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The "LogWindow" interface: a read-only text view over a Clear button.
bool buildLogWindow(RQWindowController& owner)
{
    auto* controller = qobject_cast<RQLogWindowController*>(&owner);
    if (!controller)
        return false;
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(platform::tr("Log"));
    window->resize(560, 400);

    auto* textView = new QPlainTextEdit(window);
    textView->setReadOnly(true);
    textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* clearButton = new QPushButton(platform::tr("Clear"), window);
    QObject::connect(clearButton, &QPushButton::clicked, controller, &RQLogWindowController::clear);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clearButton);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(textView);
    layout->addLayout(buttons);

    controller->setLogTextView(textView);
    controller->setWindow(window);
    return true;
}

void appendAtEnd(QPlainTextEdit* view, const QString& text)
{
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

} // namespace

RQLogWindowController::RQLogWindowController(QObject* parent) : RQWindowController(parent) {}

RQLogWindowController::~RQLogWindowController()
{
    if (m_registration)
        RQLogger::unregisterForLogging(m_registration);
}

void RQLogWindowController::init()
{
    RQWindowController::init();
    // The log holds its listeners by shared pointer; this one's lifetime is the
    // controller's own, so the pointer does not own it and is withdrawn on destruction.
    m_registration =
        std::shared_ptr<RQLoggerListener>(static_cast<RQLoggerListener*>(this), [](RQLoggerListener*) {});
    RQLogger::registerForLogging(m_registration);
    // The log greets a listener with its start line and no line end; the
    // window ends that line so the first logged text starts a line of its own.
    appendLogString(QStringLiteral("\n"));
}

void RQLogWindowController::appendLogString(const QString& text)
{
    if (m_logTextView)
        appendAtEnd(m_logTextView, text);
    else
        m_logBeforeWindowCreated += text;
}

void RQLogWindowController::windowDidLoad()
{
    if (m_logTextView && !m_logBeforeWindowCreated.isEmpty()) {
        appendAtEnd(m_logTextView, m_logBeforeWindowCreated);
        m_logBeforeWindowCreated.clear();
        m_logBeforeWindowCreated.squeeze();
    }
}

void RQLogWindowController::clear()
{
    if (m_logTextView)
        m_logTextView->clear();
}

bool RQLogWindowController::buildInterface()
{
    return buildLogWindow(*this);
}
