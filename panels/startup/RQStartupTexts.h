#pragma once

#include "platform/Localization.h"

#include <QString>

// Texts the start-up dialogs and the preferences share.
struct RQStartupTexts {
    // The folder as shown, or "not set" when there is none.
    static QString pathOrNotSet(const QString& path)
    {
        return path.isEmpty() ? platform::tr("not set") : path;
    }
};
