#pragma once

#include "platform/Object.h"
#include "platform/TypedStreamReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class RQVideoTape;

// Reads the tape archives of old catalogs ("object.data"): sequential
// archives holding the tape with its clips, their timecodes and the tape's
// clip groups, each class in the field order of the class version stored
// with it. Read, never written.
//
// The built-in classes are "RQTimecode", "RQVideoClip" (versions 0 to 6) and
// "RQVideoTape" (over "RQVideoSource", versions 0 to 5). Later classes add
// their older form with registerClass; a decoder makes its model object,
// sets it as the TypedStreamObject's payload (a platform::ObjectPtr) before
// it reads values that may refer back to it, and reads its fields with the
// helpers below.
//
// The input is untrusted: truncation, a value of the wrong type, an unknown
// class or an unsupported version ends the read with an error, never a crash.
class RQLegacyArchive {
public:
    static void registerClass(const QString& className, platform::TypedStreamReader::Decoder decoder);

    // Null and *error on any fault, except one inside a clip of the tape: then
    // the tape with the clips read before that clip, *error saying so (and
    // logged), so the caller keeps the archive file before saving over it.
    static std::shared_ptr<RQVideoTape> readTape(const QByteArray& data, QString* error = nullptr);
    static std::shared_ptr<RQVideoTape> readTapeFromFile(const QString& path, QString* error = nullptr);

    // Field readers for decoders: each reads one "@" value; nil gives the
    // empty result; a value of another kind sets the reader's error.
    static QString decodeText(platform::TypedStreamReader& reader, const char* field);
    static QDateTime decodeDate(platform::TypedStreamReader& reader, const char* field);
    static QStringList decodeTexts(platform::TypedStreamReader& reader, const char* field);
    // The model object (payload) of an archived object.
    static platform::ObjectPtr decodeModelObject(platform::TypedStreamReader& reader, const char* field);
    static std::vector<platform::ObjectPtr> decodeModelObjects(platform::TypedStreamReader& reader,
                                                               const char* field);
    // The stored version of `className` in the object's chain; sets an error
    // and answers -1 when it is missing or above `highest`.
    static int versionOf(platform::TypedStreamReader& reader, const platform::TypedStreamObject& object,
                         const QString& className, int highest);
};
