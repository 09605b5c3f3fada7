#pragma once

#include "media/ExportSettings.h"

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// Our own settings dialog for a compression setting's encoder: codec
// (MPEG-4 part 2 or H.264), frame rate, key frame rate, picture size and the
// video data rate. It reads and writes the setting's settings data, the atom
// container the compression settings store reads, so presets, older
// settings and new ones share one form; atoms it does not show are kept.
class RQEncoderSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit RQEncoderSettingsDialog(QWidget* parent = nullptr);

    // Fills the form from settings data (empty: the encoder's defaults).
    void setSettingsData(const QByteArray& data);
    // The settings data with the form's values.
    QByteArray settingsData() const;
    ExportSettings exportSettings() const;

    QComboBox* codecPopUp() const { return m_codec; }
    QDoubleSpinBox* frameRateField() const { return m_frameRate; }
    QSpinBox* keyFrameRateField() const { return m_keyFrameRate; }
    QSpinBox* widthField() const { return m_width; }
    QSpinBox* heightField() const { return m_height; }
    QSpinBox* dataRateField() const { return m_dataRate; }
    QSpinBox* soundBitRateField() const { return m_soundBitRate; }

private:
    QByteArray m_original;
    ExportSettings m_settings;
    QComboBox* m_codec;
    QDoubleSpinBox* m_frameRate;
    QSpinBox* m_keyFrameRate;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QSpinBox* m_dataRate;
    QSpinBox* m_soundBitRate;
};
