/*
 * Turns an encoder's settings data into form values and back. setSettingsData keeps the raw bytes
 * and the settings parsed from them, then fills the fields. exportSettings starts from those
 * parsed settings and overwrites the values the form shows, and settingsData stores the result in
 * a container parsed again from the raw bytes. In the number fields 0 is the lowest value and
 * appears as a text such as "automatic".
 */
#include "panels/preferences/RQEncoderSettingsDialog.h"

#include "platform/Localization.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

RQEncoderSettingsDialog::RQEncoderSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("encoderSettingsDialog"));
    setWindowTitle(platform::tr("Compression Settings"));
    m_codec = new QComboBox(this);
    m_codec->addItem(QStringLiteral("H.264"), ExportSettings::kH264);
    m_codec->addItem(QStringLiteral("MPEG-4"), ExportSettings::kMpeg4);
    m_frameRate = new QDoubleSpinBox(this);
    m_frameRate->setRange(0, 60);
    m_frameRate->setDecimals(2);
    m_frameRate->setSpecialValueText(platform::tr("as the clip"));
    m_keyFrameRate = new QSpinBox(this);
    m_keyFrameRate->setRange(0, 600);
    m_keyFrameRate->setSpecialValueText(platform::tr("automatic"));
    m_width = new QSpinBox(this);
    m_height = new QSpinBox(this);
    for (QSpinBox* size : {m_width, m_height}) {
        size->setRange(0, 1920);
        size->setSpecialValueText(platform::tr("as the clip"));
    }
    m_dataRate = new QSpinBox(this);
    m_dataRate->setRange(0, 20000);
    m_dataRate->setSuffix(QStringLiteral(" kbit/s"));
    m_dataRate->setSpecialValueText(platform::tr("automatic"));
    m_soundBitRate = new QSpinBox(this);
    m_soundBitRate->setRange(0, 320);
    m_soundBitRate->setSuffix(QStringLiteral(" kbit/s"));
    m_soundBitRate->setSpecialValueText(platform::tr("automatic"));
    auto* form = new QFormLayout;
    form->addRow(platform::tr("Compressor:"), m_codec);
    form->addRow(platform::tr("Frame rate:"), m_frameRate);
    form->addRow(platform::tr("Key frame every (frames):"), m_keyFrameRate);
    form->addRow(platform::tr("Width:"), m_width);
    form->addRow(platform::tr("Height:"), m_height);
    form->addRow(platform::tr("Video data rate:"), m_dataRate);
    form->addRow(platform::tr("Sound data rate:"), m_soundBitRate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Comes last because it writes to all the fields, and after the ranges because a spin box
    // clamps the value it is given.
    setSettingsData({});
}

void RQEncoderSettingsDialog::setSettingsData(const QByteArray& data)
{
    m_original = data;
    const auto container = data.isEmpty() ? std::nullopt : QTAtomContainer::fromData(data);
    m_settings = container ? ExportSettings::fromContainer(*container) : ExportSettings{};
    const int codec = m_codec->findData(m_settings.codecType);
    // findData gives -1 for a codec not in the list; the first entry, H.264, is then shown and is
    // what exportSettings returns.
    m_codec->setCurrentIndex(codec >= 0 ? codec : 0);
    m_frameRate->setValue(m_settings.frameRate);
    m_keyFrameRate->setValue(m_settings.keyFrameRate);
    m_width->setValue(m_settings.width);
    m_height->setValue(m_settings.height);
    // Stored in bytes per second, shown in whole kbit/s: 250000 * 8 / 1000 shows 2000. The sound
    // rate below is stored in bits, so it is only divided by 1000.
    m_dataRate->setValue(static_cast<int>(m_settings.dataRate * 8 / 1000));
    m_soundBitRate->setValue(static_cast<int>(m_settings.soundBitRate / 1000));
}

ExportSettings RQEncoderSettingsDialog::exportSettings() const
{
    // Starting from the parsed settings carries over members that have no field here.
    ExportSettings settings = m_settings;
    settings.codecType = m_codec->currentData().toUInt();
    settings.frameRate = m_frameRate->value();
    settings.keyFrameRate = m_keyFrameRate->value();
    settings.width = m_width->value();
    settings.height = m_height->value();
    // Multiplying first keeps the precision: 2001 kbit/s gives 250125 bytes, while dividing by 8
    // first would give 250000.
    settings.dataRate = static_cast<qint64>(m_dataRate->value()) * 1000 / 8;
    settings.soundBitRate = static_cast<qint64>(m_soundBitRate->value()) * 1000;
    return settings;
}

QByteArray RQEncoderSettingsDialog::settingsData() const
{
    auto container = m_original.isEmpty() ? std::nullopt : QTAtomContainer::fromData(m_original);
    // Empty or unreadable data leaves nothing to preserve, so a new container is built from the
    // form alone.
    if (!container)
        return exportSettings().toContainer().toData();
    // The video atom and the sound bit rate are ours; whatever else the data held stays as it was.
    exportSettings().storeInto(*container);
    return container->toData();
}
