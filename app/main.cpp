#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelquill"));
    QApplication::setOrganizationName(QStringLiteral("Reelquill"));
    QApplication::setApplicationVersion(QStringLiteral(REELQUILL_VERSION));
    // The main window is not built yet: start, set up the services and leave.
    return 0;
}
