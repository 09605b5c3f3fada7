#pragma once

#include <QString>

namespace platform {

// The visible text for an English text, which is its own key. Without a
// translation (or without a translation file at all) the English text comes back.
QString tr(const char* englishText);

// Loads the translation for the system locale from the resources, if there is
// one; returns false (and changes nothing) when none is found.
bool installTranslation();

} // namespace platform
