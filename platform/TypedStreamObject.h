#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <any>
#include <memory>

namespace platform {

class TypedStreamReader;

// One object read from a sequential archive: its class chain as stored (most
// derived class first, each with the version the writer's class had), and what
// the decoder registered for its class made of it. A value class leaves its
// result in value(); an object class leaves whatever the caller needs in
// payload() (typically the model object it created). Every reference to the
// same archived object yields the same TypedStreamObject.
class TypedStreamObject {
public:
    struct ClassVersion {
        QString name;
        int version = 0;
    };

    const QList<ClassVersion>& classChain() const { return m_classChain; }
    QString className() const;
    // The version stored for `name` in this object's chain, or -1 when the
    // chain does not hold that class.
    int versionForClassName(const QString& name) const;

    // False while the object's decoder is still reading it: an object that is
    // referred to from inside its own contents is seen in that state.
    bool isComplete() const { return m_complete; }

    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

    const std::any& payload() const { return m_payload; }
    void setPayload(std::any payload) { m_payload = std::move(payload); }
    // The payload as T, or a default T when it holds something else.
    template <class T> T payloadAs() const
    {
        if (const T* p = std::any_cast<T>(&m_payload))
            return *p;
        return T{};
    }

    // The object carried by a value that TypedStreamReader::decodeObject()
    // returned for an object class; null for any other value.
    static std::shared_ptr<TypedStreamObject> fromVariant(const QVariant& value);

private:
    friend class TypedStreamReader;

    QList<ClassVersion> m_classChain;
    QVariant m_value;
    std::any m_payload;
    bool m_yieldsValue = false;
    bool m_complete = false;
};

using TypedStreamObjectPtr = std::shared_ptr<TypedStreamObject>;

} // namespace platform

Q_DECLARE_METATYPE(platform::TypedStreamObjectPtr)
