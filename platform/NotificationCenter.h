#pragma once

#include "platform/Notification.h"

#include <functional>
#include <memory>

namespace platform {

class NotificationCenter;

// Keeps one observer registered. Move-only; destruction or reset() removes
// the observer. A token may outlive its centre: it then does nothing.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();

    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    struct Registry;
    ObserverToken(std::weak_ptr<Registry> registry, quint64 id);

    std::weak_ptr<Registry> registry_;
    quint64 id_ = 0;
};

// Delivers notices to observers registered by name and, optionally, by the
// sending object. Delivery is synchronous on the posting thread, over a copy
// of the observer list taken when the post starts: an observer may add or
// remove observers (itself included) while being called; one removed during
// a delivery is not called afterwards. Registration and removal are safe
// from any thread. The object filter is held weakly: an observer never keeps
// the object it watches alive, and once that object is gone it matches
// nothing.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // object null: notices from any sender.
    [[nodiscard]] ObserverToken addObserver(const QString& name, Handler handler,
                                            const ObjectPtr& object = nullptr);

    void post(const Notification& notification);
    void post(const QString& name, const ObjectPtr& object, const QVariantMap& userInfo = {});

private:
    std::shared_ptr<ObserverToken::Registry> registry_;
};

} // namespace platform
