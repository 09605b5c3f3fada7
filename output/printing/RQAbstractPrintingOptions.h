#pragma once

#include "catalog/model/RQChangePostingObject.h"
#include "platform/Object.h"

#include <QString>
#include <QVariantMap>

// Print options kept in a property-list file of their own in the
// application's data folder, so every print window starts with the choices
// of the last one. Subclasses name the file and the notice, and read and
// write their values. Every change saves the file at once and, when the
// class names a notice, queues it (coalesced within a pass of the event loop).
//
// Values read from a file are clamped to what the options allow, so a
// damaged or hand-edited file can never ask for zero pages or a huge count.
// Main thread only.
class RQAbstractPrintingOptions : public platform::Object, public RQChangePostingObject {
public:
    // Reads the file, or takes the defaults when there is none. Subclasses
    // call load() at the end of their constructor.
    void load();

    virtual void useDefaultOptionValues() {}
    virtual QString saveOptionsFilename() const { return {}; }
    virtual void readFromDictionary(const QVariantMap&) {}
    virtual void writeToDictionary(QVariantMap&) const {}

    static QString saveOptionsFolder();
    // False when there is no file to read; a file that is no property list
    // reads as an empty dictionary.
    bool readOptionsFromFile();
    // False (logged) when the folder cannot be made or the file not written.
    bool saveOptionsToFile() const;

    void didChange() override;
    QString didChangeNotificationName() const override { return {}; }

    // Reading helpers: absent or wrong-typed values give the fallback.
    static bool boolValue(const QVariantMap& map, const QString& key);
    static int clampedInteger(const QVariantMap& map, const QString& key, int low, int high);

protected:
    RQAbstractPrintingOptions() = default;
};
