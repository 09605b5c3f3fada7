/*
 * Base of the plan's steps, sharing ownership of one tape and giving a label that subclasses
 * override.
 */
#pragma once

#include <QString>

#include <memory>

class RQVideoSource;

// One step of a re-capture plan, on one tape.
class RQRecaptureStep {
public:
    explicit RQRecaptureStep(std::shared_ptr<RQVideoSource> tape) : _videoTape(std::move(tape)) {}
    virtual ~RQRecaptureStep() = default;

    const std::shared_ptr<RQVideoSource>& videoTape() const { return _videoTape; }
    // A subclass without its own label shows this text.
    virtual QString stepName() const { return QStringLiteral("subclass needs to override -stepName"); }

private:
    std::shared_ptr<RQVideoSource> _videoTape;
};
