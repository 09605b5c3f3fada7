#pragma once

#include "panels/feedback/RQMailPasswordStore.h"

// The password in the desktop's secret store (the Secret Service or KWallet)
// through Qt Keychain, under the service "Reelquill Feedback Mail".
class RQKeychainPasswordStore : public RQMailPasswordStore {
public:
    void readPassword(const QString& account, QObject* context, ReadDone done) override;
    void writePassword(const QString& account, const QString& password, QObject* context,
                       WriteDone done) override;
};
