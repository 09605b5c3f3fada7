/*
 * Saves the column choices whenever the base model reports changed names; the single connection
 * serves whichever list setChoices installed last, and does nothing before that.
 */
#include "output/export/RQExportColumnTableModel.h"

#include "output/export/RQExportColumnChoices.h"

RQExportColumnTableModel::RQExportColumnTableModel(QObject* parent)
    : RQCheckableNameTableModel(dragType(), parent)
{
    connect(this, &RQCheckableNameTableModel::namesChanged, this, [this] {
        if (m_choices)
            m_choices->save();
    });
}

void RQExportColumnTableModel::setChoices(RQExportColumnChoices* choices)
{
    m_choices = choices;
    setList(choices);
}
