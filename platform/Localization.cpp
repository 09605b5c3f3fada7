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

QString fill(const QString& format, const QStringList& values)
{
    QString text;
    text.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar kind = format.at(i + 1);
            if (kind == QLatin1Char('%')) {
                text += QLatin1Char('%');
                ++i;
                continue;
            }
            if (kind == QLatin1Char('@') || kind == QLatin1Char('d')) {
                if (next < values.size())
                    text += values.at(next);
                ++next;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

QString tr(const char* englishText, const QStringList& values)
{
    return fill(tr(englishText), values);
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
