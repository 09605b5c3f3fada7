/*
 * Translates between the tape type texts shown to the user and the internal values that are
 * stored, and creates or changes tapes by the shown text. Both directions search one table, so a
 * new type needs a single row there. Since the tape keeps the internal value, its stored type does
 * not depend on the language.
 */
#include "catalog/model/RQVideoTape.h"

#include "platform/Localization.h"

#include <utility>
#include <vector>

namespace {
// Display text (shown, localized once) and internal value (stored), in menu order.
const std::vector<std::pair<QString, QString>>& tapeTypes()
{
    // Built on the first call, so the texts are translated then and keep that language until the
    // program ends.
    static const std::vector<std::pair<QString, QString>> types{
        {platform::tr("Unknown"), RQVideoTape::UnknownType},
        {platform::tr("Analog/Hi-8/8mm"), RQVideoTape::AnalogType},
        {platform::tr("DV (not Digital-8)"), RQVideoTape::DVType},
        {platform::tr("Digital-8"), RQVideoTape::Digital8Type},
        {platform::tr("DVD"), RQVideoTape::DVDType},
    };
    return types;
}
} // namespace

QStringList RQVideoTape::possibleTapeTypes()
{
    QStringList types;
    for (const auto& [display, internal] : tapeTypes())
        types.append(display);
    return types;
}

QStringList RQVideoTape::possibleTapeLengths()
{
    static const QStringList lengths{"15", "30", "45", "60", "80", "90", "120", "150", "180", "210", "240"};
    return lengths;
}

QString RQVideoTape::internalTapeTypeForType(const QString& displayType)
{
    // The match is exact: the text shown for "Digital-8" gives "Digital-8 tape", and a text not in
    // the table gives a null string, meaning no type.
    for (const auto& [display, internal] : tapeTypes()) {
        if (display == displayType)
            return internal;
    }
    return {};
}

QString RQVideoTape::tapeTypeForInternalTapeType(const QString& internalType)
{
    for (const auto& [display, internal] : tapeTypes()) {
        if (internal == internalType)
            return display;
    }
    return {};
}

std::shared_ptr<RQVideoTape> RQVideoTape::createWithType(const QString& displayType,
                                                         qint32 tapeLengthInMinutes)
{
    auto tape = create();
    // Set directly and not through setVideoTapeType(), so a new tape gets no undo step for its
    // type.
    tape->m_tapeType = internalTapeTypeForType(displayType);
    tape->m_tapeLengthInMinutes = tapeLengthInMinutes;
    return tape;
}

std::shared_ptr<RQVideoTape> RQVideoTape::videoTapeWithType(const QString& displayType,
                                                            qint32 tapeLengthInMinutes)
{
    // createWithType() would accept an unknown text and leave the tape without a type, so the text
    // is tested first.
    if (!possibleTapeTypes().contains(displayType))
        return nullptr;
    return createWithType(displayType, tapeLengthInMinutes);
}

QString RQVideoTape::videoTapeType() const
{
    return tapeTypeForInternalTapeType(m_tapeType);
}

void RQVideoTape::setVideoTapeType(const QString& displayType)
{
    const QString internal = internalTapeTypeForType(displayType);
    if (!isEditable() || internal == m_tapeType)
        return;
    // Must be read before m_tapeType changes. The undo action passes this text back to this
    // method, which registers the opposite change in turn; the captured pointer keeps the tape
    // alive as long as the action exists.
    const QString old = videoTapeType();
    auto tape = std::static_pointer_cast<RQVideoTape>(self());
    registerUndo([tape, old] { tape->setVideoTapeType(old); }, "Video Tape Type Change");
    m_tapeType = internal;
    didChange();
}
