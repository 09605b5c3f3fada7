#include "media/ExportSettings.h"

#include <algorithm>
#include <cmath>

namespace {

using Atom = QTAtomContainer::Atom;

int fixedToPixels(quint32 fixed)
{
    return int((quint64(fixed) + 0x8000) >> 16);
}

Atom leaf(quint32 type, QByteArray data)
{
    Atom atom;
    atom.type = type;
    atom.data = std::move(data);
    return atom;
}

} // namespace

ExportSettings ExportSettings::fromContainer(const QTAtomContainer& container)
{
    ExportSettings settings;
    const Atom* video = container.find(kVideo);
    if (!video)
        return settings;
    const auto& children = video->children;
    if (const Atom* temporal = QTAtomContainer::findIn(children, kTemporal);
        temporal && temporal->data.size() >= 12) {
        settings.temporalQuality = int(*QTAtomContainer::read32(temporal, 0) & 0x7FFFFFFF);
        settings.frameRate = *QTAtomContainer::read32(temporal, 4) / 65536.0;
        settings.keyFrameRate = int(*QTAtomContainer::read32(temporal, 8) & 0x7FFFFFFF);
    }
    if (const Atom* spatial = QTAtomContainer::findIn(children, kSpatial);
        spatial && spatial->data.size() >= 14) {
        settings.codecType = *QTAtomContainer::read32(spatial, 0);
        settings.spatialQuality = int(*QTAtomContainer::read32(spatial, 10) & 0x7FFFFFFF);
    }
    if (auto rate = QTAtomContainer::read32(QTAtomContainer::findIn(children, kDataRate), 0))
        settings.dataRate = *rate;
    if (const Atom* sound = container.find(kSound)) {
        if (auto rate = QTAtomContainer::read32(QTAtomContainer::findIn(sound->children, kSoundBitRate), 0))
            settings.soundBitRate = *rate;
    }
    int width = 0;
    int height = 0;
    if (getExportSettingsDimensions(&container, &width, &height) == 0) {
        settings.width = width;
        settings.height = height;
    }
    return settings;
}

QTAtomContainer ExportSettings::toContainer() const
{
    Atom video;
    video.type = kVideo;
    video.children.push_back(
        leaf(kTemporal, QTAtomContainer::bigEndian32(quint32(temporalQuality)) +
                            QTAtomContainer::bigEndian32(quint32(std::lround(frameRate * 65536))) +
                            QTAtomContainer::bigEndian32(quint32(keyFrameRate))));
    video.children.push_back(leaf(kSpatial, QTAtomContainer::bigEndian32(codecType) +
                                                QTAtomContainer::bigEndian32(0) +
                                                QTAtomContainer::bigEndian16(24) +
                                                QTAtomContainer::bigEndian32(quint32(spatialQuality))));
    if (dataRate > 0)
        video.children.push_back(
            leaf(kDataRate, QTAtomContainer::bigEndian32(quint32(dataRate)) + QByteArray(12, '\0')));
    QTAtomContainer container;
    container.atoms().push_back(std::move(video));
    setExportSettingsDimensions(&container, width, height);
    if (soundBitRate > 0) {
        Atom sound;
        sound.type = kSound;
        sound.children.push_back(leaf(kSoundBitRate, QTAtomContainer::bigEndian32(quint32(soundBitRate))));
        container.atoms().push_back(std::move(sound));
    }
    return container;
}

void ExportSettings::storeInto(QTAtomContainer& container) const
{
    const QTAtomContainer edited = toContainer();
    QTAtomContainer::findOrInsert(container.atoms(), kVideo) = *edited.find(kVideo);
    auto& atoms = container.atoms();
    Atom* sound = QTAtomContainer::findIn(atoms, kSound);
    if (soundBitRate > 0) {
        if (!sound)
            sound = &QTAtomContainer::findOrInsert(atoms, kSound);
        if (!sound->data.isEmpty())
            return; // a leaf of some other writer's making: it cannot take a child
        QTAtomContainer::findOrInsert(sound->children, kSoundBitRate).data =
            QTAtomContainer::bigEndian32(quint32(soundBitRate));
    } else if (sound) {
        auto& children = sound->children;
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](const Atom& atom) { return atom.type == kSoundBitRate; }),
                       children.end());
        if (children.empty() && sound->data.isEmpty())
            atoms.erase(std::remove_if(atoms.begin(), atoms.end(),
                                       [](const Atom& atom) { return atom.type == kSound; }),
                        atoms.end());
    }
}

QString ExportSettings::codecName(quint32 codecType)
{
    struct Name {
        quint32 type;
        const char* name;
    };
    static const Name names[] = {
        {kH264, "H.264"},
        {kMpeg4, "MPEG-4 Video"},
        {QTAtomContainer::fourCC("jpeg"), "Photo - JPEG"},
        {QTAtomContainer::fourCC("dvc "), "DV - NTSC"},
        {QTAtomContainer::fourCC("dvcp"), "DV - PAL"},
        {QTAtomContainer::fourCC("h263"), "H.263"},
        {QTAtomContainer::fourCC("mjpa"), "Motion JPEG A"},
    };
    for (const auto& entry : names) {
        if (entry.type == codecType)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

int getExportSettingsDimensions(const QTAtomContainer* container, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!width || !height)
        return -1;
    const Atom* video = container ? container->find(ExportSettings::kVideo) : nullptr;
    if (!video)
        return 0;
    const auto w = QTAtomContainer::read32(QTAtomContainer::findIn(video->children, ExportSettings::kWidth));
    const auto h = QTAtomContainer::read32(QTAtomContainer::findIn(video->children, ExportSettings::kHeight));
    if (!w || !h)
        return -1;
    *width = fixedToPixels(*w);
    *height = fixedToPixels(*h);
    return 0;
}

int setExportSettingsDimensions(QTAtomContainer* container, int width, int height)
{
    if (!container)
        return -50;
    Atom& video = QTAtomContainer::findOrInsert(container->atoms(), ExportSettings::kVideo);
    video.data.clear();
    QTAtomContainer::findOrInsert(video.children, ExportSettings::kHeight).data =
        QTAtomContainer::bigEndian32(quint32(height) << 16);
    QTAtomContainer::findOrInsert(video.children, ExportSettings::kWidth).data =
        QTAtomContainer::bigEndian32(quint32(width) << 16);
    return 0;
}

QSize widescreenExportSize(int width, int height)
{
    int w = width == 0 ? 720 : width;
    int h = height == 0 ? 480 : height;
    if (9 * w == 16 * h)
        return {w, h};
    if (h > 405) {
        w = w / 16 * 16;
        h = w * 9 / 16;
    } else {
        h = h / 9 * 9;
        w = h * 16 / 9;
    }
    return {w, h};
}
