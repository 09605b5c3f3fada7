#pragma once

#include <QString>

// Problems with the catalog's files that the user must hear about (a save
// that failed, a file that could be read only in part): logged, and posted
// to the main thread's default centre as StorageProblemNotification with the
// text under MessageKey, where the main window shows it.
class RQStorageProblem {
public:
    static inline const QString StorageProblemNotification = QStringLiteral("RQStorageProblemNotification");
    static inline const QString MessageKey = QStringLiteral("Message");

    // Safe from any thread: the notice is delivered on the main thread.
    static void report(const QString& message);
    // The usual text for a save that failed.
    static void reportFailedSave(const QString& path, const QString& error);
};
