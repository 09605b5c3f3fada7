/*
 * Loads and saves the mail settings in the user defaults, and derives from them the server URL and
 * the key under which the password is stored.
 */
#include "panels/feedback/RQMailSettings.h"

#include "platform/UserDefaults.h"

namespace {
const QString serverKey = QStringLiteral("FeedbackMailServer");
const QString userKey = QStringLiteral("FeedbackMailUser");
const QString senderKey = QStringLiteral("FeedbackMailSender");
} // namespace

RQMailSettings RQMailSettings::load()
{
    const auto& defaults = platform::UserDefaults::standardUserDefaults();
    return {defaults.stringForKey(serverKey), defaults.stringForKey(userKey),
            defaults.stringForKey(senderKey)};
}

void RQMailSettings::save() const
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setString(server.trimmed(), serverKey);
    defaults.setString(user.trimmed(), userKey);
    defaults.setString(sender.trimmed(), senderKey);
}

QUrl RQMailSettings::serverURL() const
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return {};
    // Without the prefix, "mail.example.com:587" would be parsed with the host name as its scheme.
    QUrl url(text.contains(QStringLiteral("://")) ? text : QStringLiteral("smtp://") + text,
             QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")))
        return {};
    url.setScheme(scheme);
    return url;
}

QString RQMailSettings::passwordAccount() const
{
    return user.trimmed() + QLatin1Char('@') + serverURL().host();
}
