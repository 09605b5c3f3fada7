#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class RQVideoClip;

// The one registry of clip properties that conditions may name by key path.
// A key path read from a file or from the condition key table is looked up
// here and nowhere else, so an unknown path simply has no property.
//
// Values: an absent value is an invalid QVariant (a null text, an invalid
// date, a clip without the value); texts are QString, dates QDateTime,
// numbers int, qint64 or double, flags bool.
class RQClipProperty {
public:
    using Getter = QVariant (*)(const RQVideoClip& clip);

    RQClipProperty(QString keyPath, Getter getter) : m_keyPath(std::move(keyPath)), m_getter(getter) {}

    // Null for a key path the registry does not hold.
    static const RQClipProperty* forKeyPath(const QString& keyPath);
    static QStringList allKeyPaths();

    QString keyPath() const { return m_keyPath; }
    QVariant valueForClip(const RQVideoClip& clip) const { return m_getter(clip); }

private:
    QString m_keyPath;
    Getter m_getter;
};
