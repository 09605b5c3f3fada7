#pragma once

// An archivable object for the keyed-archive tests: a name, children, a
// strong peer link, a conditional parent link, scalars and a bag of values
// encoded with encodeValue under their own keys. Named "fail" or "throw", it
// rejects itself when read.

#include "platform/Coding.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Object.h"

#include <QVariantMap>

#include <memory>
#include <stdexcept>
#include <vector>

namespace rqtest {

class ArchiveTestNode : public platform::Object, public platform::Coding {
public:
    static constexpr const char* ClassName = "RQTestNode";

    QString name;
    std::vector<platform::ObjectPtr> children;
    platform::ObjectPtr peer;
    std::weak_ptr<platform::Object> parent;
    qint32 count = 0;
    qint64 big = 0;
    float ratio = 0;
    double precise = 0;
    bool flag = false;
    QVariantMap values;

    static std::shared_ptr<ArchiveTestNode> make(const QString& name)
    {
        auto node = std::make_shared<ArchiveTestNode>();
        node->name = name;
        return node;
    }
    static void registerClass()
    {
        platform::KeyedUnarchiver::registerClass(QString::fromLatin1(ClassName),
                                                 [] { return std::make_shared<ArchiveTestNode>(); });
    }

    QString archiveClassName() const override { return QString::fromLatin1(ClassName); }
    QStringList archiveClassChain() const override
    {
        return {QString::fromLatin1(ClassName), QStringLiteral("RQTestBase"), QStringLiteral("NSObject")};
    }

    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeValue(name, QStringLiteral("name"));
        coder.encodeObjects(children, QStringLiteral("children"));
        coder.encodeObject(peer, QStringLiteral("peer"));
        coder.encodeConditionalObject(parent.lock(), QStringLiteral("parent"));
        coder.encodeInt32(count, QStringLiteral("count"));
        coder.encodeInt64(big, QStringLiteral("big"));
        coder.encodeFloat(ratio, QStringLiteral("ratio"));
        coder.encodeDouble(precise, QStringLiteral("precise"));
        coder.encodeBool(flag, QStringLiteral("flag"));
        coder.encodeValue(QStringList(values.keys()), QStringLiteral("valueKeys"));
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            coder.encodeValue(it.value(), it.key());
    }

    void initWithCoder(platform::KeyedUnarchiver& coder) override
    {
        name = coder.decodeValue(QStringLiteral("name")).toString();
        // Names that make the object reject its input, both ways it can.
        if (name == QLatin1String("fail"))
            coder.failWithError(QStringLiteral("refused by the object"));
        if (name == QLatin1String("throw"))
            throw std::runtime_error("thrown by the object");
        children = coder.decodeObjects(QStringLiteral("children"));
        peer = coder.decodeObject(QStringLiteral("peer"));
        parent = coder.decodeObject(QStringLiteral("parent"));
        count = coder.decodeInt32(QStringLiteral("count"));
        big = coder.decodeInt64(QStringLiteral("big"));
        ratio = coder.decodeFloat(QStringLiteral("ratio"));
        precise = coder.decodeDouble(QStringLiteral("precise"));
        flag = coder.decodeBool(QStringLiteral("flag"));
        for (const QVariant& key : coder.decodeValue(QStringLiteral("valueKeys")).toList())
            values.insert(key.toString(), coder.decodeValue(key.toString()));
    }
};

inline std::shared_ptr<ArchiveTestNode> asNode(const platform::ObjectPtr& object)
{
    return std::dynamic_pointer_cast<ArchiveTestNode>(object);
}

} // namespace rqtest
