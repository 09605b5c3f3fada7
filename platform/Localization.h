#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The visible text for an English text, which is its own key. Without a
// translation (or without a translation file at all) the English text comes back.
// Every text of the application is looked up under one context, whichever
// class shows it.
QString tr(const char* englishText);

// The strings table's placeholders filled in: each "%@" or "%d" takes the next
// value in turn (an empty text when the values run out) and "%%" is a percent
// sign. Values are inserted as they are, so a value holding "%@" stays intact.
QString fill(const QString& format, const QStringList& values);

// The translation of `englishText` with its placeholders filled in.
QString tr(const char* englishText, const QStringList& values);

// Loads the translation for the system locale from the resources, if there is
// one; returns false (and changes nothing) when none is found.
bool installTranslation();

} // namespace platform
