/*
 * Reads, stores and removes the password through Qt Keychain jobs. Each call makes one job on the
 * heap, sets it up, connects its finished signal and only then starts it; the answer reaches the
 * callback later and the job deletes itself. Nothing is shared between calls but the service name.
 */
#include "panels/feedback/RQKeychainPasswordStore.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {
const QString service = QStringLiteral("Reelquill Feedback Mail");
}

void RQKeychainPasswordStore::readPassword(const QString& account, QObject* context, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(account);
    // Becomes null when the context object is destroyed, and the answer is then dropped, so done
    // may safely use that object.
    QPointer<QObject> receiver(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [receiver, done](QKeychain::Job* finished) {
        if (!receiver)
            return;
        // A missing entry is an ordinary answer, no password and no error text; other failures
        // carry the text.
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (read->error() == QKeychain::NoError)
            done(read->textData(), QString());
        else if (read->error() == QKeychain::EntryNotFound)
            done(std::nullopt, QString());
        else
            done(std::nullopt, read->errorString());
    });
    job->start();
}

void RQKeychainPasswordStore::writePassword(const QString& account, const QString& password, QObject* context,
                                            WriteDone done)
{
    QKeychain::Job* job = nullptr;
    if (password.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(service);
        static_cast<QKeychain::DeletePasswordJob*>(job)->setKey(account);
    } else {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setKey(account);
        write->setTextData(password);
        job = write;
    }
    job->setAutoDelete(true);
    QPointer<QObject> receiver(context);
    // Kept as a flag so that the callback need not hold the password itself.
    const bool removing = password.isEmpty();
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [receiver, done, removing](QKeychain::Job* finished) {
                         if (!receiver)
                             return;
                         // Removing a password that was never stored counts as success, since the
                         // wanted state is already reached.
                         const bool ok = finished->error() == QKeychain::NoError ||
                                         (removing && finished->error() == QKeychain::EntryNotFound);
                         done(ok ? QString() : finished->errorString());
                     });
    job->start();
}
