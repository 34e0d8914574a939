#pragma once
#include <cstdint>
#include <memory>

#include "model/LumpChangeExpression.h"

class QWidget;
struct EditDisplayFilter;

// What the quantize dialog answers: grid in ticks, strength in percent and
// whether gate times are adjusted.
struct QuantizeChoice {
    int32_t grid = 0;
    int32_t strength = 100;
    bool adjustGate = false;
};

// The dialogs the track window opens for its operations. Each runs modally and
// returns true on OK with its answer stored; false leaves the answer alone.
// The dialogs module installs an implementation at start-up; while none is
// installed the commands that need one are disabled.
class OperationDialogs {
public:
    virtual ~OperationDialogs() = default;
    // semitones comes in as the value to show (0) and goes out as the choice.
    virtual bool Transpose(QWidget* parent, int32_t& semitones) = 0;
    virtual bool Quantize(QWidget* parent, int32_t resolution, QuantizeChoice& choice) = 0;
    virtual bool LumpChange(QWidget* parent, int32_t module, LumpChangeRequest& request) = 0;
    // Edits the window's display filter in place; track names the module and drum set of the lines.
    virtual bool DisplayFilter(QWidget* parent, EditDisplayFilter& filter, int32_t track) = 0;
};

// The program-wide implementation (null until one is installed).
OperationDialogs* InstalledOperationDialogs();
void InstallOperationDialogs(std::unique_ptr<OperationDialogs> dialogs);
