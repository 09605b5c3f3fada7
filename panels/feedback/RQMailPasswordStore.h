#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the feedback mail password is kept: the desktop's secret store by
// default (RQKeychainPasswordStore), replaceable so tests keep it in memory.
// The answers come later, on the main thread; the password is never written
// to the settings or the log. Main thread only.
class RQMailPasswordStore {
public:
    // The password, or nothing when none is stored or the store cannot be
    // reached; error says why in the second case.
    using ReadDone = std::function<void(const std::optional<QString>& password, const QString& error)>;
    // Empty error: stored.
    using WriteDone = std::function<void(const QString& error)>;

    virtual ~RQMailPasswordStore() = default;
    virtual void readPassword(const QString& account, QObject* context, ReadDone done) = 0;
    // An empty password removes the stored one.
    virtual void writePassword(const QString& account, const QString& password, QObject* context,
                               WriteDone done) = 0;

    static RQMailPasswordStore& shared();
    // Replaces the store (null: the secret store again); returns the previous one.
    static std::unique_ptr<RQMailPasswordStore> setShared(std::unique_ptr<RQMailPasswordStore> store);
};
