#include "media/RQCompressionSetting.h"

#include "media/ExportSettings.h"
#include "media/RQElgatoCompressionSetting.h"
#include "media/RQMediaEnvironment.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QFile>

#include <functional>
#include <map>

namespace {

// The movie framework version the settings of "minimumQuickTimeVersion" ask
// about: our encoders do everything those settings need.
constexpr quint32 kMovieFrameworkVersion = 0x07608000;

using Factory = std::function<RQCompressionSettingPtr()>;

const std::map<QString, Factory>& settingClasses()
{
    static const std::map<QString, Factory> classes = {
        {QStringLiteral("RQCompressionSetting"), [] { return std::make_shared<RQCompressionSetting>(); }},
        {QStringLiteral("RQElgatoCompressionSetting"),
         [] { return std::make_shared<RQElgatoCompressionSetting>(); }},
    };
    return classes;
}

QString localized(const QString& text)
{
    return platform::tr(text.toUtf8().constData());
}

} // namespace

RQCompressionSettingPtr RQCompressionSetting::systemSettingWithPath(const QString& path)
{
    return createFromDictionaryPath(path, true);
}

RQCompressionSettingPtr RQCompressionSetting::nonSystemSettingWithPath(const QString& path)
{
    return createFromDictionaryPath(path, false);
}

RQCompressionSettingPtr RQCompressionSetting::newSystemSettingWithPath(const QString& path, qint32 type)
{
    auto setting = std::make_shared<RQCompressionSetting>();
    setting->m_isSystemSetting = true;
    setting->m_settingPath = path;
    setting->m_settingType = type;
    return setting;
}

RQCompressionSettingPtr RQCompressionSetting::newNonSystemSettingWithPath(const QString& path, qint32 type)
{
    auto setting = newSystemSettingWithPath(path, type);
    setting->m_isSystemSetting = false;
    return setting;
}

RQCompressionSettingPtr RQCompressionSetting::createFromDictionaryPath(const QString& path,
                                                                       bool isSystemSetting)
{
    const QVariant read = platform::PropertyList::readFile(path);
    if (read.typeId() != QMetaType::QVariantMap) {
        RQMediaEnvironment::console(
            QStringLiteral("Failed to read compressing settings from file '%1'").arg(path));
        return nullptr;
    }
    const QVariantMap dictionary = read.toMap();

    RQCompressionSettingPtr setting;
    if (dictionary.contains(QStringLiteral("compressionSettingClassName"))) {
        const QString className = dictionary.value(QStringLiteral("compressionSettingClassName")).toString();
        const auto found = settingClasses().find(className);
        if (found != settingClasses().end())
            setting = found->second();
        else
            RQMediaEnvironment::appendLog(
                QStringLiteral("Could not create compression setting with class: '%1'").arg(className));
    }
    if (!setting)
        setting = std::make_shared<RQCompressionSetting>();

    setting->m_isSystemSetting = isSystemSetting;
    setting->m_settingPath = path;
    setting->m_name = localized(dictionary.value(QStringLiteral("name")).toString());
    setting->m_settingType = qint32(dictionary.value(QStringLiteral("type")).toLongLong());
    const QVariant data = dictionary.value(QStringLiteral("settings"));
    if (data.typeId() == QMetaType::QByteArray)
        setting->m_settingsData = data.toByteArray();
    const QVariant ordering = dictionary.value(QStringLiteral("ordering"));
    if (ordering.typeId() == QMetaType::LongLong || ordering.typeId() == QMetaType::Double)
        setting->m_ordering = ordering.toLongLong();
    setting->takeAdditonalSettingsFromDictionary(dictionary);

    if (dictionary.contains(QStringLiteral("minimumQuickTimeVersion")) &&
        kMovieFrameworkVersion <= 0x06FFFFFF)
        return nullptr;
    return setting;
}

void RQCompressionSetting::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    save();
}

void RQCompressionSetting::setSettingsData(const QByteArray& data)
{
    if (data == m_settingsData && data.isNull() == m_settingsData.isNull())
        return;
    m_settingsData = data;
    save();
}

bool RQCompressionSetting::save() const
{
    if (m_isSystemSetting)
        return true;
    QVariantMap dictionary;
    dictionary.insert(QStringLiteral("name"), m_name);
    dictionary.insert(QStringLiteral("ordering"), qint64(ordering()));
    if (!m_settingsData.isNull())
        dictionary.insert(QStringLiteral("settings"), m_settingsData);
    dictionary.insert(QStringLiteral("type"), qint64(m_settingType));
    QString error;
    if (platform::PropertyList::writeFile(dictionary, m_settingPath, platform::PropertyList::Format::Xml,
                                          &error))
        return true;
    RQMediaEnvironment::appendLog(
        QStringLiteral("Failed to save compressing settings to '%1': %2").arg(m_settingPath, error));
    return false;
}

void RQCompressionSetting::deleteSettingsFile() const
{
    if (m_isSystemSetting)
        return;
    if (!QFile::remove(m_settingPath))
        RQMediaEnvironment::console(
            QStringLiteral("failed to remove compressing settings at path '%1'").arg(m_settingPath));
}

bool RQCompressionSetting::compareByOrdering(const RQCompressionSettingPtr& a,
                                             const RQCompressionSettingPtr& b)
{
    return a->ordering() < b->ordering();
}

QVariantMap RQCompressionSetting::settingsDictionary() const
{
    if (m_settingsData.isEmpty())
        return {};
    const auto container = QTAtomContainer::fromData(m_settingsData);
    const QTAtomContainer::Atom* video = container ? container->find(ExportSettings::kVideo) : nullptr;
    const auto findInVideo = [video](quint32 type) {
        return video ? QTAtomContainer::findIn(video->children, type) : nullptr;
    };

    QString fps = platform::tr("unknown fps");
    QString keyFrameRate;
    const QTAtomContainer::Atom* temporal = findInVideo(ExportSettings::kTemporal);
    if (temporal && temporal->data.size() >= 12) {
        const quint32 rate = *QTAtomContainer::read32(temporal, 4);
        fps = rate > 0 ? QString::asprintf(platform::tr("%2.2f fps").toUtf8().constData(), rate / 65536.0)
                       : platform::tr("original fps");
        if (const quint32 key = *QTAtomContainer::read32(temporal, 8); key != 0)
            keyFrameRate = platform::tr("Key frame rate: %d", {QString::number(key)});
    }

    QString compressor = platform::tr("unknown compressor");
    if (const auto codec = QTAtomContainer::read32(findInVideo(ExportSettings::kSpatial))) {
        if (const QString codecName = ExportSettings::codecName(*codec); !codecName.isEmpty())
            compressor = codecName;
    }

    QString dimensions = platform::tr("original size");
    int width = 0;
    int height = 0;
    // A stored 0 means the source's own size.
    if (video && getExportSettingsDimensions(&*container, &width, &height) == 0 && width > 0 && height > 0)
        dimensions = QStringLiteral("%1 x %2").arg(width).arg(height);

    return {{QStringLiteral("fps"), fps},
            {QStringLiteral("keyFrameRate"), keyFrameRate},
            {QStringLiteral("compressor"), compressor},
            {QStringLiteral("dimensions"), dimensions}};
}
