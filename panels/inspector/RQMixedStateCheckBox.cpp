/*
 * Permits the third state just while code shows it; a click turns mixed or off into on.
 */
#include "panels/inspector/RQMixedStateCheckBox.h"

void RQMixedStateCheckBox::setState(Qt::CheckState state)
{
    setTristate(state == Qt::PartiallyChecked);
    setCheckState(state);
}

void RQMixedStateCheckBox::nextCheckState()
{
    const bool on = checkState() != Qt::Checked;
    setTristate(false);
    setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
