/*
 * Answers a component query by walking FFmpeg's own lists of muxers and encoders and keeping the
 * entries whose kind and name fit. The matches are gathered first, then counted in the log,
 * trimmed to the old buffer lengths and put into a map. Lookup of a single component by name gives
 * null whatever is asked.
 */
#include "media/RQQTComponent.h"

#include "catalog/support/RQLogger.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <vector>

namespace {
struct Component {
    const char* name;
    const char* info;
};

// The old calls filled length-prefixed buffers of 50 and 100 bytes.
QString fitted(const char* text, int buffer)
{
    // One place goes to the length byte, so 50 leaves 49 characters. A null text, as for an entry
    // without a long name, becomes an empty string.
    return QString::fromUtf8(text ? text : "").left(buffer - 1);
}

bool matches(const char* name, const QString& subtype)
{
    return subtype.isEmpty() || QString::fromUtf8(name).contains(subtype, Qt::CaseInsensitive);
}

std::vector<Component> matching(const RQQTComponent::Description& description)
{
    std::vector<Component> found;
    // Only flags inside the mask count: flags 1 with mask 1 finds nothing, while flags 1 with mask
    // 0 is ignored.
    if (description.flags & description.flagsMask)
        return found; // no component has flags to match
    const bool all = description.type == 0;
    if (all || description.type == RQQTComponent::fourCC("spit")) {
        void* state = nullptr;
        while (const AVOutputFormat* muxer = av_muxer_iterate(&state)) {
            if (matches(muxer->name, description.subtype))
                found.push_back({muxer->name, muxer->long_name});
        }
    }
    const bool video = all || description.type == RQQTComponent::fourCC("imco");
    const bool audio = all || description.type == RQQTComponent::fourCC("scom");
    // A fresh cursor, as the codec list is walked separately from the muxers.
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
        // FFmpeg lists decoders and encoders together; only encoders can stand for compressors.
        if (!av_codec_is_encoder(codec) || !matches(codec->name, description.subtype))
            continue;
        if ((video && codec->type == AVMEDIA_TYPE_VIDEO) || (audio && codec->type == AVMEDIA_TYPE_AUDIO))
            found.push_back({codec->name, codec->long_name});
    }
    return found;
}
} // namespace

QMap<QString, QString>
RQQTComponent::componentInfoForComponentsMatchingDescription(const Description& description)
{
    const std::vector<Component> components = matching(description);
    // Counted before equal names merge, so the number can exceed the size of the map.
    RQLogger::appendln(QStringLiteral("Number of mp4 export components found: %1").arg(components.size()));
    QMap<QString, QString> info;
    for (const Component& component : components) {
        if (!component.name) {
            RQLogger::appendln(QStringLiteral("There was an error calling GetComponentInfo: %1").arg(-1));
            continue;
        }
        info.insert(fitted(component.name, 50), fitted(component.info, 100));
    }
    return info;
}

void* RQQTComponent::componentWithName(const QString&, const Description&)
{
    return nullptr;
}
