#include "platform/Localization.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {
constexpr const char* kContext = "Reelquill";
}

QString tr(const char* englishText)
{
    return QCoreApplication::translate(kContext, englishText);
}

bool installTranslation()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(), QStringLiteral("reelquill"), QStringLiteral("_"),
                          QStringLiteral(":/strings"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace platform
