#pragma once

#include "widgets/RQCheckableNameTableModel.h"

class RQExportColumnChoices;

// The column chooser's table over one RQExportColumnChoices, dragged under
// the private type "RQPrivateExportItemsPboardType". Every check and every
// accepted drop saves the choice file at once. The choices must outlive the
// model (or be switched with setChoices). Main thread only.
class RQExportColumnTableModel : public RQCheckableNameTableModel {
    Q_OBJECT

public:
    static QString dragType() { return QStringLiteral("RQPrivateExportItemsPboardType"); }

    explicit RQExportColumnTableModel(QObject* parent = nullptr);

    // Shows another list (the CSV chooser switches between clips and tapes).
    void setChoices(RQExportColumnChoices* choices);
    RQExportColumnChoices* choices() const { return m_choices; }

private:
    RQExportColumnChoices* m_choices = nullptr;
};
