#pragma once

// The run-time options hook of the crash-report client: an object whose Configure the client
// calls once during its own set-up, with the options it is about to apply. Whatever Configure
// raises is caught by the client, which then stays disabled (see CrashReportClient::Init).
//
//   class MyOptions : public CrashReport::OptionsConfiguration {
//       void Configure(CrashReport::CrashReportOptions& options) override { options.debug = true; }
//   };

#include "Platform/CrashReport/CrashReportOptions.h"

namespace CrashReport {

class OptionsConfiguration {
public:
    virtual ~OptionsConfiguration() = default;
    virtual void Configure(CrashReportOptions& options) = 0;
};

}  // namespace CrashReport
