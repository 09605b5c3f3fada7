#include "panels/RQInfoWindowController.h"

#include "platform/Localization.h"
#include "widgets/RQURLOpener.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString creditsResource = QStringLiteral(":/help/Credits.html");

bool buildAboutWindow(RQWindowController& owner)
{
    auto& controller = static_cast<RQInfoWindowController&>(owner);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("aboutWindow"));
    window->setWindowTitle(platform::tr("About Reelquill"));
    auto* icon = new QLabel(window);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("<h2>Reelquill</h2>"), window);
    name->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(window);
    version->setObjectName(QStringLiteral("versionTF"));
    version->setAlignment(Qt::AlignCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* credits = new QTextBrowser(window);
    credits->setObjectName(QStringLiteral("creditsTextView"));
    credits->setOpenLinks(false);
    QObject::connect(credits, &QTextBrowser::anchorClicked, credits,
                     [](const QUrl& url) { RQURLOpener::openURLOrExplain(url); });
    auto* column = new QVBoxLayout(window);
    column->addWidget(icon);
    column->addWidget(name);
    column->addWidget(version);
    column->addWidget(credits, 1);
    window->resize(520, 460);
    controller.setOutlets(version, credits);
    controller.setWindow(window);
    return true;
}

} // namespace

RQInfoWindowController::RQInfoWindowController(QObject* parent) : RQWindowController(parent) {}

bool RQInfoWindowController::buildInterface()
{
    return buildAboutWindow(*this);
}

void RQInfoWindowController::showInfoWindow()
{
    if (QWidget* open = findWindowForControllerClass<RQInfoWindowController>()) {
        if (auto* controller = qobject_cast<RQInfoWindowController*>(delegateOfWindow(open))) {
            controller->showWindowAndMakeKey();
            return;
        }
    }
    create<RQInfoWindowController>()->showWindowAndMakeKey();
}

void RQInfoWindowController::setOutlets(QLabel* versionTF, QTextBrowser* creditsTextView)
{
    m_versionTF = versionTF;
    m_creditsTextView = creditsTextView;
}

void RQInfoWindowController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    if (m_versionTF)
        m_versionTF->setText(platform::tr("Version %1").arg(QApplication::applicationVersion()));
    if (!m_creditsTextView)
        return;
    QFile credits(creditsResource);
    if (credits.open(QIODevice::ReadOnly)) {
        QTextCursor end(m_creditsTextView->document());
        end.movePosition(QTextCursor::End);
        end.insertHtml(QString::fromUtf8(credits.readAll()));
    }
}
