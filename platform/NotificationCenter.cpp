#include "platform/NotificationCenter.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Two weak or shared pointers name the same object when they share an owner;
// this holds even after the object is gone, so a reused address never matches.
bool sameOwner(const std::weak_ptr<Object>& a, const ObjectPtr& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

struct ObserverToken::Registry {
    struct Entry {
        quint64 id = 0;
        QString name;
        bool filtered = false;
        std::weak_ptr<Object> object;
        NotificationCenter::Handler handler;
        std::atomic<bool> removed{false};
    };

    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
    quint64 nextId = 1;

    void remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries.erase(it);
                return;
            }
        }
    }
};

ObserverToken::ObserverToken(std::weak_ptr<Registry> registry, quint64 id)
    : registry_(std::move(registry)), id_(id)
{
}

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_)
{
    other.registry_.reset();
    other.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.registry_.reset();
        other.id_ = 0;
    }
    return *this;
}

ObserverToken::~ObserverToken()
{
    reset();
}

void ObserverToken::reset()
{
    if (auto registry = registry_.lock())
        registry->remove(id_);
    registry_.reset();
    id_ = 0;
}

bool ObserverToken::isActive() const
{
    return id_ != 0 && !registry_.expired();
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<ObserverToken::Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, Handler handler, const ObjectPtr& object)
{
    auto entry = std::make_shared<ObserverToken::Registry::Entry>();
    entry->name = name;
    entry->filtered = object != nullptr;
    entry->object = object;
    entry->handler = std::move(handler);
    std::lock_guard lock(registry_->mutex);
    entry->id = registry_->nextId++;
    registry_->entries.push_back(entry);
    return ObserverToken(registry_, entry->id);
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<ObserverToken::Registry::Entry>> snapshot;
    {
        std::lock_guard lock(registry_->mutex);
        snapshot = registry_->entries;
    }
    for (const auto& entry : snapshot) {
        if (entry->removed || entry->name != notification.name)
            continue;
        if (entry->filtered && (entry->object.expired() || !sameOwner(entry->object, notification.object)))
            continue;
        // The snapshot keeps the entry, and so the handler, alive while it runs
        // even if the observer removes itself.
        entry->handler(notification);
    }
}

void NotificationCenter::post(const QString& name, const ObjectPtr& object, const QVariantMap& userInfo)
{
    Notification notification{name, object, {}, userInfo, {}};
    if (object)
        notification.postingObjects.push_back(object);
    post(notification);
}

} // namespace platform
