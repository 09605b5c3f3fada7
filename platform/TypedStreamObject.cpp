#include "platform/TypedStreamObject.h"

namespace platform {

QString TypedStreamObject::className() const
{
    return m_classChain.isEmpty() ? QString() : m_classChain.first().name;
}

int TypedStreamObject::versionForClassName(const QString& name) const
{
    for (const ClassVersion& entry : m_classChain) {
        if (entry.name == name)
            return entry.version;
    }
    return -1;
}

TypedStreamObjectPtr TypedStreamObject::fromVariant(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<TypedStreamObjectPtr>())
        return nullptr;
    return value.value<TypedStreamObjectPtr>();
}

} // namespace platform
