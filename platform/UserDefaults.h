#pragma once

#include <QMutex>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

namespace platform {

// The per-user settings database. Two domains are searched in this order:
// the user's own domain, kept in a property-list file through QSettings and
// written by the setters, and the registration domain, filled by
// registerDefaults() and never written anywhere. Every operation takes one
// lock, so any thread may read and write.
//
// Values keep their property-list types (text, integer, real, boolean, date,
// data, array, dictionary). Booleans may also be stored as the texts "YES" and
// "NO" (the form the registration domain uses); boolForKey() reads both forms.
class UserDefaults {
public:
    // The application's database (organization and application name of the
    // running application, "Reelquill" when none is set), created on first use.
    static UserDefaults& standardUserDefaults();

    // A database in its own file.
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;

    // Adds to (or replaces entries of) the registration domain.
    void registerDefaults(const QVariantMap& defaults);

    // The user's value, else the registered one; an invalid QVariant when neither exists.
    QVariant objectForKey(const QString& key) const;
    // "YES"/"NO" and the other text forms of parseBool(), numbers, booleans; false when absent.
    bool boolForKey(const QString& key) const;
    // Texts as they are, numbers as their decimal text; a null QString for anything else.
    QString stringForKey(const QString& key) const;
    // An array whose members are all texts; empty otherwise.
    QStringList stringArrayForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    // Numbers and numeric texts; 0 otherwise.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    float floatForKey(const QString& key) const { return static_cast<float>(doubleForKey(key)); }

    // Writes into the user's domain; an invalid value removes the key.
    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key) { setObject(QVariant(value), key); }
    void setString(const QString& value, const QString& key) { setObject(QVariant(value), key); }
    void setInteger(qint64 value, const QString& key) { setObject(QVariant(value), key); }
    void setDouble(double value, const QString& key) { setObject(QVariant(value), key); }
    void setFloat(float value, const QString& key) { setObject(QVariant(double(value)), key); }
    void removeObjectForKey(const QString& key) { setObject(QVariant(), key); }

    // Writes the user's domain to disk now; false when that failed.
    bool synchronize();

    // A boolean from a stored value: bool as itself; numbers: nonzero; texts
    // (case and surrounding blanks ignored): "YES", "Y", "TRUE", "T" true,
    // "NO", "N", "FALSE", "F" false, a decimal number nonzero; anything else false.
    static bool parseBool(const QVariant& value);

private:
    QVariant lockedObjectForKey(const QString& key) const;

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

} // namespace platform
