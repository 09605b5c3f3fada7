#pragma once

#include "app/cliparea/RQContainerTableClipViewController.h"

class RQVideoSource;

// The table of tapes (all tapes of the catalog, or those of one tape group).
// A double click outside the name column on one selected tape selects that
// tape in the outline.
class RQVideoTapeClipViewController : public RQContainerTableClipViewController {
    Q_OBJECT

public:
    explicit RQVideoTapeClipViewController(QObject* parent = nullptr);

    std::vector<std::shared_ptr<RQVideoSource>> videoTapes() const;
    void setVideoTapes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) override;
    std::vector<std::shared_ptr<RQVideoSource>> selectedVideoTapes() const;
    void tapeDoubleClicked();

protected:
    void rowDoubleClicked(int row) override;
};
