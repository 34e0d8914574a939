#pragma once
#include "midi/DeviceFailureReporter.h"
#include <atomic>

// The application's long-lived receiver of the output's drop reports. The
// output reports from whatever thread sent the message (mostly the engine's
// timer thread), where no window may be touched, so the report only raises a
// flag; the user-interface thread takes it when the engine says it played
// something or when the program goes idle, and shows the message then.
class OutputDropNotice : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& /*text*/) override { pending.store(true, std::memory_order_release); }
    // True once per raised flag.
    bool Take() { return pending.exchange(false, std::memory_order_acq_rel); }

private:
    std::atomic<bool> pending {false};
};
