#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// Property lists have one integer and one real type; Qt's narrower numeric
// types and string lists are widened before they are stored.
QVariant plistValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
        return value;
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& member : value.toList())
            list.append(plistValue(member));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), plistValue(it.value()));
        return map;
    }
    default:
        return value;
    }
}

QString standardFilePath()
{
    QString organization = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Reelquill");
    if (application.isEmpty())
        application = QStringLiteral("Reelquill");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           organization + QLatin1Char('/') + application + QStringLiteral(".plist");
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Not a static object: its writes at the end would run after the statics
    // they use were destroyed. It writes its last changes when the
    // application object goes.
    static UserDefaults* const defaults = [] {
        auto* made = new UserDefaults(standardFilePath());
        qAddPostRoutine([] { standardUserDefaults().finishWriting(); });
        return made;
    }();
    return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : m_filePath(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!QFileInfo::exists(filePath))
        return;
    m_fileExists = true;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("User defaults file could not be read: %s", qPrintable(file.errorString()));
        return;
    }
    const QByteArray data = file.readAll();
    if (data.trimmed().isEmpty())
        return;
    QString error;
    const QVariant root = PropertyList::read(data, &error);
    if (root.typeId() == QMetaType::QVariantMap)
        m_values = root.toMap();
    else
        qWarning("User defaults file is not a property-list dictionary: %s", qPrintable(error));
}

UserDefaults::~UserDefaults()
{
    finishWriting();
}

void UserDefaults::finishWriting()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    bool pending = false;
    {
        std::lock_guard lock(m_mutex);
        pending = m_changeCount != m_writtenCount;
    }
    if (pending)
        writeNow();
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::lockedObjectForKey(const QString& key) const
{
    const auto stored = m_values.constFind(key);
    if (stored != m_values.constEnd())
        return stored.value();
    return m_registered.value(key);
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return lockedObjectForKey(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return parseBool(objectForKey(key));
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isNumber(value))
        return value.toString();
    return QString();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList texts;
    for (const QVariant& member : value.toList()) {
        if (member.typeId() != QMetaType::QString)
            return {};
        texts.append(member.toString());
    }
    return texts;
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return {};
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isNumber(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? static_cast<qint64>(number) : 0;
    }
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    return 0.0;
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (value.isValid()) {
        const QVariant stored = plistValue(value);
        const auto existing = m_values.constFind(key);
        if (existing != m_values.constEnd() && existing.value() == stored)
            return;
        m_values.insert(key, stored);
    } else if (m_values.remove(key) == 0) {
        return;
    }
    noteChangeLocked();
}

void UserDefaults::noteChangeLocked()
{
    ++m_changeCount;
    if (!m_writer.joinable() && !m_stopping)
        m_writer = std::thread([this] { writerLoop(); });
    m_changed.notify_all();
}

void UserDefaults::writerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A failed write is tried again with the next change, not in a loop.
        m_changed.wait(lock, [this] {
            return m_stopping || (m_changeCount != m_writtenCount && m_changeCount != m_failedCount);
        });
        if (m_stopping)
            return; // the destructor writes what is left
        // The burst that began now is written as one.
        m_changed.wait_for(lock, std::chrono::milliseconds(writeDelayMsecs()), [this] { return m_stopping; });
        if (m_stopping)
            return;
        lock.unlock();
        writeNow();
        lock.lock();
    }
}

bool UserDefaults::writeNow()
{
    std::lock_guard fileLock(m_fileMutex);
    QVariantMap values;
    std::uint64_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_changeCount == m_writtenCount && m_fileExists)
            return true;
        values = m_values;
        count = m_changeCount;
    }
    QString error;
    const QByteArray data = PropertyList::write(QVariant(values), PropertyList::Format::Xml, &error);
    const bool written = !data.isEmpty() && AtomicFile::write(m_filePath, data, &error);
    if (!written)
        qWarning("User defaults could not be written to %s: %s", qPrintable(m_filePath), qPrintable(error));
    std::lock_guard lock(m_mutex);
    if (written) {
        m_fileExists = true;
        m_writtenCount = std::max(m_writtenCount, count);
    } else {
        m_failedCount = m_changeCount;
    }
    return written;
}

bool UserDefaults::synchronize()
{
    return writeNow();
}

bool UserDefaults::parseBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString().trimmed().toUpper();
    if (text == QLatin1String("YES") || text == QLatin1String("Y") || text == QLatin1String("TRUE") ||
        text == QLatin1String("T"))
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0.0;
}

} // namespace platform
