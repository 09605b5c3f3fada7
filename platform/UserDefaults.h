#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

// The per-user settings database. Two domains are searched in this order:
// the user's own domain, kept in a property-list file, and the registration
// domain, filled by registerDefaults() and never written anywhere. Every
// operation takes one lock, so any thread may read and write.
//
// A change reaches the file soon after it is made, without anyone asking: a
// writer thread waits writeDelayMsecs() after the first change of a burst,
// then writes the whole domain atomically, so a burst (a window being dragged)
// costs one write and a kill or crash a moment later loses nothing.
// synchronize() writes at once; the destructor writes what is still pending.
//
// Values keep their property-list types (text, integer, real, boolean, date,
// data, array, dictionary). Booleans may also be stored as the texts "YES" and
// "NO" (the form the registration domain uses); boolForKey() reads both forms.
class UserDefaults {
public:
    // The application's database (organization and application name of the
    // running application, "Reelquill" when none is set), created on first
    // use and never destroyed.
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

    // Writes the user's domain to disk now when it has unwritten changes (or
    // no file yet); false when that failed.
    bool synchronize();
    // Writes what is pending and stops the writer thread; later changes
    // reach the file only through synchronize(). The application's database
    // does this when the application object goes, before the process's
    // static objects (which writing uses) are torn down.
    void finishWriting();
    // How long a change waits for the next before it is written.
    static constexpr int writeDelayMsecs() { return 300; }

    // A boolean from a stored value: bool as itself; numbers: nonzero; texts
    // (case and surrounding blanks ignored): "YES", "Y", "TRUE", "T" true,
    // "NO", "N", "FALSE", "F" false, a decimal number nonzero; anything else false.
    static bool parseBool(const QVariant& value);

private:
    QVariant lockedObjectForKey(const QString& key) const;
    void noteChangeLocked();
    void writerLoop();
    // Writes the values as they are now; true when the file holds them.
    bool writeNow();

    const QString m_filePath;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
    std::uint64_t m_changeCount = 0;  // changes made so far
    std::uint64_t m_writtenCount = 0; // the change count the file holds
    std::uint64_t m_failedCount = 0;  // a count whose write failed: retried on the next change
    bool m_fileExists = false;
    bool m_stopping = false;
    std::condition_variable m_changed;
    std::thread m_writer;
    std::mutex m_fileMutex; // one write at a time, in change order
};

} // namespace platform
