#pragma once

#include <QCheckBox>

// A check box that shows a mixed state for several objects whose values
// differ. The user never chooses the mixed state: a click on it turns the box
// on, and from then on it toggles between on and off.
class RQMixedStateCheckBox : public QCheckBox {
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;
    // On, off, or mixed (Qt::PartiallyChecked), without emitting clicked().
    void setState(Qt::CheckState state);

protected:
    void nextCheckState() override;
};
