#pragma once

#include "platform/Object.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace platform {
class TypedStreamReader;
}

// Reads the older sequential archive forms of the group classes. Each decoder
// leaves the model object it made in the TypedStreamObject's payload as a
// platform::ObjectPtr; objects read by other decoders (clips, tapes) are
// taken from their payload the same way.
//   RQClipGroup: parent, name, clips, child groups, and from class version 1
//     the description (all "@").
//   RQNonTapeClipGroup: parent, name, child groups, description, references.
//   RQVideoClipReference: tape id, clip id.
//   RQVideoSourceGroup: name, description, ids ("@" each), then the
//     "Ungrouped" flag ("c").
class RQGroupLegacyReading {
public:
    static void registerDecoders(platform::TypedStreamReader& reader);
    // Lets the older tape reader read the clip groups inside tapes.
    static void registerWithTapeReader();
    // The model object a decoded "@" value carries; null for anything else.
    static platform::ObjectPtr objectFromValue(const QVariant& value);
    // A file whose root is an array of such objects; false and *error on any fault.
    static bool readObjectArrayFile(const QString& path, std::vector<platform::ObjectPtr>* objects,
                                    QString* error);
};
