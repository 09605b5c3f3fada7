#pragma once

#include <QMap>
#include <QString>

#include <cstdint>

// Lists the movie components FFmpeg offers that match a description: muxers
// for movie exporters ('spit'), video encoders for image compressors
// ('imco'), audio encoders for sound compressors ('scom'). A diagnostic aid
// beside the choice of preview exporter.
class RQQTComponent {
public:
    struct Description {
        std::uint32_t type = 0;  // 'spit', 'imco' or 'scom'; 0: all three
        QString subtype;         // part of the component's name; empty: any
        QString manufacturer;    // ignored: FFmpeg names none
        std::uint32_t flags = 0; // component flags wanted (none are known)
        std::uint32_t flagsMask = 0;
    };

    RQQTComponent() = delete;

    static constexpr std::uint32_t fourCC(const char (&code)[5])
    {
        return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
               std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
    }

    // Component name -> information text, as the old buffers held them (a
    // name of up to 49 characters, a text of up to 99); a later component
    // of the same name replaces an earlier one. Logs how many matched.
    static QMap<QString, QString>
    componentInfoForComponentsMatchingDescription(const Description& description);
    // Always null: nothing is looked up by name.
    static void* componentWithName(const QString& name, const Description& description);
};
