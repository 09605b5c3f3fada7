#pragma once

#include <memory>

namespace platform {

// Common root of every object the platform services pass around by identity:
// model objects, notice senders, undo targets, archived objects. Always owned
// through std::shared_ptr; raw pointers are never kept across an event-loop pass.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
};

using ObjectPtr = std::shared_ptr<Object>;

// The object as a T (a class derived from Object, or an interface such an
// object implements); null when it is not one or when it is null.
template <class T> std::shared_ptr<T> as(const ObjectPtr& object)
{
    return std::dynamic_pointer_cast<T>(object);
}

} // namespace platform
