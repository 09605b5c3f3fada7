/*
 * Rebuilds model objects from older sequential archives. Each decoder reads its class's fields in
 * stored order and attaches the finished model to the stream object as its payload;
 * objectFromValue later takes it out again. Errors collect in the reader instead of being thrown,
 * so decoders run on and test for an error before filling a group. readObjectArrayFile drives this
 * for a whole file and returns either the complete array or nothing.
 */
#include "catalog/legacy/RQGroupLegacyReading.h"

#include "catalog/legacy/RQLegacyArchive.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipReference.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "platform/TypedStreamReader.h"

#include <QFile>

using platform::TypedStreamObject;
using platform::TypedStreamReader;

namespace {

// Larger group files are not plausible; reading stops before allocating.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// An absent value is accepted and gives an empty text; a value of another type sets the reader's
// error, which makes the file fail.
QString textOf(TypedStreamReader& reader, const QVariant& value)
{
    if (value.isValid() && value.metaType() != QMetaType::fromType<QString>()) {
        reader.setError(QStringLiteral("a text was expected"));
        return {};
    }
    return value.toString();
}

// Items of another type, or without a model, are left out without an error. A value that is not a
// list gives an empty result.
template <class T> std::vector<std::shared_ptr<T>> objectsOf(const QVariant& value)
{
    std::vector<std::shared_ptr<T>> objects;
    for (const QVariant& item : value.toList()) {
        if (auto object = std::dynamic_pointer_cast<T>(RQGroupLegacyReading::objectFromValue(item)))
            objects.push_back(std::move(object));
    }
    return objects;
}

// Converts to the container type the groups store; anything that is not an RQClipGroup has already
// been dropped by objectsOf.
RQVideoClipContainerList groupsOf(const QVariant& value)
{
    RQVideoClipContainerList groups;
    for (const auto& group : objectsOf<RQClipGroup>(value))
        groups.push_back(group);
    return groups;
}

void decodeClipGroup(TypedStreamReader& reader, TypedStreamObject& object)
{
    auto group = std::make_shared<RQClipGroup>();
    // Set before any field is read, because the clips and subgroups decoded below may refer back
    // to this group as their parent and must find the object while it is still unfinished.
    object.setPayload(platform::ObjectPtr(group));
    const platform::ObjectPtr parent = RQGroupLegacyReading::objectFromValue(reader.decodeObject());
    const QString name = textOf(reader, reader.decodeObject());
    const QVariant clips = reader.decodeObject();
    const QVariant groups = reader.decodeObject();
    QString description = QLatin1String("");
    // Version 0 stored no description. Reading one regardless would consume the data that follows
    // and put the rest of the stream out of step.
    if (object.versionForClassName(QStringLiteral("RQClipGroup")) >= 1)
        description = textOf(reader, reader.decodeObject());
    if (!reader.hasError())
        group->initWithLegacyFields(parent, name, objectsOf<RQVideoClip>(clips), groupsOf(groups),
                                    description);
}

// The field order differs from RQClipGroup: the description precedes the references and is read
// without a version test. The parent is decoded and discarded just to advance the stream.
void decodeNonTapeClipGroup(TypedStreamReader& reader, TypedStreamObject& object)
{
    auto group = std::make_shared<RQNonTapeClipGroup>();
    object.setPayload(platform::ObjectPtr(group));
    reader.decodeObject(); // the parent: catalog-wide groups have none
    const QString name = textOf(reader, reader.decodeObject());
    const QVariant groups = reader.decodeObject();
    const QString description = textOf(reader, reader.decodeObject());
    const QVariant references = reader.decodeObject();
    if (!reader.hasError())
        group->initWithLegacyReferences(name, groupsOf(groups), description,
                                        objectsOf<RQVideoClipReference>(references));
}

// The payload can wait until both texts are read, since neither of them can refer back to the
// reference.
void decodeClipReference(TypedStreamReader& reader, TypedStreamObject& object)
{
    const QString tape = textOf(reader, reader.decodeObject());
    const QString clip = textOf(reader, reader.decodeObject());
    object.setPayload(platform::ObjectPtr(RQVideoClipReference::create(tape, clip)));
}

// Reads name, description, identifiers and flag, in that order. Identifier entries that are empty
// or not text are skipped: a list of "a", "" and 7 gives just "a".
void decodeVideoSourceGroup(TypedStreamReader& reader, TypedStreamObject& object)
{
    auto group = std::make_shared<RQVideoSourceGroup>();
    object.setPayload(platform::ObjectPtr(group));
    const QString name = textOf(reader, reader.decodeObject());
    const QVariant description = reader.decodeObject();
    const QVariant ids = reader.decodeObject();
    const bool ungrouped = reader.decodeBool();
    QStringList list;
    for (const QVariant& id : ids.toList()) {
        if (id.metaType() == QMetaType::fromType<QString>() && !id.toString().isEmpty())
            list.append(id.toString());
    }
    // An absent description is passed as a null text, whereas decodeClipGroup starts from an empty
    // one.
    if (!reader.hasError())
        group->initWithLegacyFields(name, description.isValid() ? textOf(reader, description) : QString(),
                                    list, ungrouped);
}

} // namespace

// Registers with RQLegacyArchive as a whole and not with one reader. RQVideoSourceGroup and the
// smart groups are registered only by registerDecoders.
void RQGroupLegacyReading::registerWithTapeReader()
{
    RQLegacyArchive::registerClass(QStringLiteral("RQClipGroup"), decodeClipGroup);
    RQLegacyArchive::registerClass(QStringLiteral("RQNonTapeClipGroup"), decodeNonTapeClipGroup);
    RQLegacyArchive::registerClass(QStringLiteral("RQVideoClipReference"), decodeClipReference);
}

void RQGroupLegacyReading::registerDecoders(TypedStreamReader& reader)
{
    reader.registerClass(QStringLiteral("RQClipGroup"), decodeClipGroup);
    reader.registerClass(QStringLiteral("RQNonTapeClipGroup"), decodeNonTapeClipGroup);
    reader.registerClass(QStringLiteral("RQVideoClipReference"), decodeClipReference);
    reader.registerClass(QStringLiteral("RQVideoSourceGroup"), decodeVideoSourceGroup);
    // Smart groups with their conditions, and keywords (the keyword files use this reader too).
    RQSmartClipGroup::registerLegacyDecoders(reader);
}

// Answers null for a value that is not a stream object or has no model. Clips carry their payload
// under their own pointer type, not as ObjectPtr, so a second lookup is needed for them.
platform::ObjectPtr RQGroupLegacyReading::objectFromValue(const QVariant& value)
{
    const auto object = TypedStreamObject::fromVariant(value);
    if (!object)
        return nullptr;
    if (auto model = object->payloadAs<platform::ObjectPtr>())
        return model;
    return object->payloadAs<std::shared_ptr<RQVideoClip>>();
}

// An empty array succeeds with no objects. A file over the size limit fails with the same message
// as one that cannot be opened, and `error` is left untouched on success.
bool RQGroupLegacyReading::readObjectArrayFile(const QString& path, std::vector<platform::ObjectPtr>* objects,
                                               QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes) {
        *error = QStringLiteral("could not open '%1'").arg(path);
        return false;
    }
    TypedStreamReader reader(file.readAll());
    // Must precede the first decodeObject, which needs the decoders to turn stored classes into
    // models.
    registerDecoders(reader);
    const QVariant root = reader.decodeObject();
    if (!reader.hasError() && root.metaType() != QMetaType::fromType<QVariantList>())
        reader.setError(QStringLiteral("the root is not an array"));
    objects->clear();
    for (const QVariant& item : root.toList()) {
        // One item without a model fails the file. The error is set only if there is none yet, so
        // the message names the first problem and not its consequences.
        if (const auto object = objectFromValue(item))
            objects->push_back(object);
        else if (!reader.hasError())
            reader.setError(QStringLiteral("the root array holds something that is not a group"));
    }
    if (reader.hasError()) {
        *error = QStringLiteral("%1 ('%2')").arg(reader.errorString(), path);
        // Removes what was collected before the error, so the caller cannot mistake a partial list
        // for the file's content.
        objects->clear();
        return false;
    }
    return true;
}
